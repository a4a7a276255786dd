/*
 * Each form rule returns the key of its first failing check, or an empty string on success, and
 * AuthForms hands the same rules to QML.
 */
#include "modules/auth/view/auth_form_validation.h"

#include "core/ui/qml_singleton.h"

#include "core/helpers/helpers.h"

namespace brinka::AuthValidation {

QString email(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("login_error_empty_email");
    // Trimmed because the form sends the address trimmed; surrounding spaces alone do not refuse
    // it.
    if (!AppRegex::isEmailValid(text.trimmed()))
        return QStringLiteral("login_error_invalid_email");
    return {};
}

QString loginPassword(const QString& text) {
    return text.isEmpty() ? QStringLiteral("password_error") : QString();
}

QString registerPassword(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("Please enter your password");
    // Counts UTF-16 units, spaces included: 7 are refused, 8 pass.
    if (text.size() < 8)
        return QStringLiteral("Password must be at least 8 characters");
    return {};
}

QString fullName(const QString& text) {
    return text.isEmpty() ? QStringLiteral("Please enter your name") : QString();
}

} // namespace brinka::AuthValidation

namespace brinka {

AuthForms* AuthForms::create(QQmlEngine*, QJSEngine*) {
    return cppOwnedSingleton(&sharedInstance<AuthForms>());
}

} // namespace brinka
