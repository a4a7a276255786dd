/*
 * Translates backend exceptions into Failure values: a sentence for the user and a flag that says
 * whether repeating the request may help. For Postgrest, storage and auth errors this takes two
 * steps: a private function logs the error and picks the sentence from its code, then the public
 * handler works out the flag from the status. Socket, timeout and unexpected errors need one step,
 * as they have no status to weigh. The handler keeps no state of its own. messageKey maps some of
 * the sentences back to translation keys, so their exact wording is part of the contract.
 */
#include "core/networking/supabase_error_handler.h"

#include "core/logging/log_categories.h"

#include <QHash>

#include <QDebug>

namespace brinka {

namespace {
// noquote stops QDebug from putting the line in quotation marks and escaping its special
// characters.
void log(const QString& line) {
    qCDebug(lcNetwork).noquote() << line;
}
} // namespace

SupabaseErrorHandler& SupabaseErrorHandler::instance() {
    // Built on the first call; C++ guarantees that this happens once even when several threads
    // call at the same time.
    static SupabaseErrorHandler handler;
    return handler;
}

Failure SupabaseErrorHandler::handlePostgrestError(const PostgrestException& error) const {
    Failure failure = postgrestFailure(error);
    // postgrestFailure fills in the sentence, so the database code is added here, whichever branch
    // chose it.
    failure.code = error.code;
    // No status (the answer was not read) or a server error: the same
    // request may pass later. A refused token is renewed before the retry.
    const int status = error.httpStatus;
    // Status 503 gives true, while 409 for a duplicate record gives false, since the same row
    // would clash again. The JWT test looks at the text, so a token error counts as retryable even
    // under a status that is not listed, such as 400.
    failure.retryable = status == 0 || status >= 500 || status == 401 || status == 408 ||
                        status == 429 || error.message.contains(QLatin1String("JWT"));
    return failure;
}

Failure SupabaseErrorHandler::postgrestFailure(const PostgrestException& error) const {
    log(QStringLiteral("Error Handler:: Postgrest ") + error.code + QStringLiteral(": ") +
        error.message);
    // These are PostgreSQL error codes, compared as text because they may hold letters, as 42P01
    // does. They are tested before the message, so a known code wins over a message that mentions
    // JWT.
    const QString& code = error.code;
    if (code == QLatin1String("23505"))
        return {QStringLiteral("This record already exists.")};
    if (code == QLatin1String("23503"))
        return {QStringLiteral("This operation would break data relationships.")};
    if (code == QLatin1String("42P01"))
        return {QStringLiteral("The requested data table does not exist.")};
    // The server's own text becomes the sentence here, so messageKey has no entry for it.
    if (code == QLatin1String("42501"))
        return {error.message};
    if (code == QLatin1String("23514"))
        return {QStringLiteral("This data doesn't meet validation requirements.")};
    if (error.message.contains(QLatin1String("JWT")))
        return {QStringLiteral("Your session has expired. Please sign in again.")};
    return {QStringLiteral("Database error: ") + error.message};
}

Failure SupabaseErrorHandler::handleStorageError(const StorageException& error) const {
    Failure failure = storageFailure(error);
    // The status is text. toInt gives 0 for an empty or non-numeric one, which then counts as "no
    // answer read" and is retryable: "" gives true, "413" gives false, "503" gives true.
    const int status = error.statusCode.toInt();
    failure.retryable =
        status == 0 || status >= 500 || status == 401 || status == 408 || status == 429;
    return failure;
}

Failure SupabaseErrorHandler::storageFailure(const StorageException& error) const {
    log(QStringLiteral("Error Handler:: Storage ") + error.statusCode + QStringLiteral(": ") +
        error.message);
    const QString& code = error.statusCode;
    if (code == QLatin1String("400"))
        return {QStringLiteral("Invalid file or request.")};
    if (code == QLatin1String("401"))
        return {QStringLiteral("Please sign in to upload files.")};
    if (code == QLatin1String("403"))
        return {QStringLiteral("You don't have permission to access this file.")};
    if (code == QLatin1String("404"))
        return {QStringLiteral("The requested file was not found.")};
    if (code == QLatin1String("413"))
        return {QStringLiteral("The file is too large. Maximum size is 50MB.")};
    return {QStringLiteral("Storage error: ") + error.message};
}

Failure SupabaseErrorHandler::handleAuthError(const AuthException& error) const {
    Failure failure = authFailure(error);
    // A missing status also ends as 0 and so as retryable. 401 is left out, unlike in the two
    // handlers above: here it means signing in again, which repeating the request cannot replace.
    const int status = error.statusCode.value_or(QString()).toInt();
    failure.retryable = status == 0 || status >= 500 || status == 429;
    return failure;
}

Failure SupabaseErrorHandler::authFailure(const AuthException& error) const {
    log(QStringLiteral("Error Handler:: Auth ") +
        error.statusCode.value_or(QStringLiteral("null")) + QStringLiteral(": ") + error.message);
    // A missing status becomes an empty text, which equals none of the codes below and so ends in
    // the general sentence.
    const QString code = error.statusCode.value_or(QString());
    const QString& message = error.message;
    if (code == QLatin1String("400")) {
        if (message.contains(QLatin1String("email already confirmed")))
            return {QStringLiteral("This email is already confirmed.")};
        if (message.contains(QLatin1String("invalid login credentials")))
            return {QStringLiteral("Invalid email or password.")};
        if (message.contains(QLatin1String("Email not confirmed")))
            return {QStringLiteral("Please confirm your email before signing in.")};
        return {QStringLiteral("Invalid request: ") + message};
    }
    if (code == QLatin1String("401"))
        return {QStringLiteral("Please sign in again.")};
    if (code == QLatin1String("403"))
        return {message};
    if (code == QLatin1String("404"))
        return {QStringLiteral("User not found.")};
    if (code == QLatin1String("422"))
        return {message};
    // This sentence and the one for 401 are also keys in messageKey; change the wording in both
    // places together.
    if (code == QLatin1String("429"))
        return {QStringLiteral("Too many requests. Please try again later.")};
    return {QStringLiteral("Authentication error: ") + message};
}

QString SupabaseErrorHandler::messageKey(const QString& message) {
    // Built once, on the first call. The lookup compares whole sentences, so a changed comma in a
    // handler is enough to lose the translation. "Please sign in again." gives
    // "failure_sign_in_again"; "Database error: ..." finds nothing and value() returns an empty
    // QString.
    static const QHash<QString, QString> keys{
        {QStringLiteral("Network connection issue. Please check your internet connection."),
         QStringLiteral("failure_network")},
        {QStringLiteral("Request timed out. Please try again."), QStringLiteral("failure_timeout")},
        {QStringLiteral("An unexpected error occurred. Please try again later."),
         QStringLiteral("failure_unexpected")},
        {QStringLiteral("Too many requests. Please try again later."),
         QStringLiteral("failure_too_many_requests")},
        {QStringLiteral("Please sign in again."), QStringLiteral("failure_sign_in_again")},
        {QStringLiteral("Your session has expired. Please sign in again."),
         QStringLiteral("failure_session_expired")},
    };
    return keys.value(message);
}

Failure SupabaseErrorHandler::handleSocketError(const SocketException& error) const {
    log(QStringLiteral("Error Handler:: Network: ") + error.message);
    // No answer came back, so there is no status to weigh and the failure is marked as worth
    // retrying outright.
    return {QStringLiteral("Network connection issue. Please check your internet connection."),
            true};
}

Failure SupabaseErrorHandler::handleTimeoutError(const TimeoutException& error) const {
    log(QStringLiteral("Error Handler:: Timeout: ") +
        error.message.value_or(QStringLiteral("null")));
    return {QStringLiteral("Request timed out. Please try again."), true};
}

Failure SupabaseErrorHandler::handleUnexpectedError(const QString& errorText) const {
    // The raw text goes to the log alone; the user gets a general sentence, and no retry flag is
    // set here.
    log(QStringLiteral("Error Handler:: Unexpected: ") + errorText);
    return {QStringLiteral("An unexpected error occurred. Please try again later.")};
}

} // namespace brinka
