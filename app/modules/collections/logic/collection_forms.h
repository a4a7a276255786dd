#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

namespace brinka {

// What the collection forms accept: the inline add field takes any name
// that is not empty (spaces included, as typed); the edit dialog trims the
// name and refuses a blank one.
class CollectionForms : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE [[nodiscard]] static bool canAddName(const QString& text) {
        return !text.isEmpty();
    }
    // The edit dialog's answer: { name: the trimmed name, icon: the emoji }
    // (no "icon" without an emoji), or null while the trimmed name is empty.
    Q_INVOKABLE [[nodiscard]] static QVariant editResult(const QString& name, const QString& icon);
};

} // namespace brinka
