/*
 * Turns the edit dialog's raw input into a result for QML and hands out the shared instance.
 */
#include "modules/collections/logic/collection_forms.h"

#include "core/ui/qml_singleton.h"

#include <QVariantMap>

namespace brinka {

QVariant CollectionForms::editResult(const QString& name, const QString& icon) {
    const QString trimmed = name.trimmed();
    // A name of only spaces ends here; QML gets null, not undefined.
    if (trimmed.isEmpty())
        return QVariant::fromValue(nullptr);
    QVariantMap result{{QStringLiteral("name"), trimmed}};
    if (!icon.isEmpty())
        result.insert(QStringLiteral("icon"), icon);
    return result;
}

CollectionForms* CollectionForms::create(QQmlEngine*, QJSEngine*) {
    return cppOwnedSingleton(&sharedInstance<CollectionForms>());
}

} // namespace brinka
