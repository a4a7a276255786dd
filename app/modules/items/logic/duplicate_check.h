#pragma once

#include "modules/items/data/item_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace brinka {

class ItemsCubit;

// Whether a link about to be saved is in the library already (same address
// once normalised, as the mirror has it), for the views that save one: quick
// add and the item form. The last check's find stays until clear() or the
// next check.
class DuplicateCheck : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool found READ found NOTIFY changed)
    // The saved item: its id, its collection's name ("" when unsorted) and
    // the day it was saved, in the app's language.
    Q_PROPERTY(QString itemId READ itemId NOTIFY changed)
    Q_PROPERTY(QString collectionName READ collectionName NOTIFY changed)
    Q_PROPERTY(QString savedOn READ savedOn NOTIFY changed)
    // Its roles by name, as the list has them (what the details sheet shows).
    Q_PROPERTY(QVariantMap item READ item NOTIFY changed)
public:
    explicit DuplicateCheck(QObject* parent = nullptr);

    // The state holder that reads the mirror; by default the app's.
    void setItems(ItemsCubit* items) { m_items = items; }

    [[nodiscard]] bool found() const { return m_found.has_value(); }
    [[nodiscard]] QString itemId() const;
    [[nodiscard]] QString collectionName() const;
    [[nodiscard]] QString savedOn() const;
    [[nodiscard]] QVariantMap item() const;
    [[nodiscard]] const std::optional<ItemModel>& foundItem() const { return m_found; }

    // Looks `url` up, leaving out the item `exceptId` (the one being
    // edited); emits checked() with the answer.
    Q_INVOKABLE void check(const QString& url, const QString& exceptId = QString());
    // The same for C++: true when the link is saved already. A check begun
    // later wins: an earlier one that ends after it changes nothing.
    QCoro::Task<bool> checkTask(QString url, QString exceptId);
    Q_INVOKABLE void clear();

signals:
    void changed();
    void checked(bool found);

private:
    [[nodiscard]] ItemsCubit* items() const;
    void setFound(std::optional<ItemModel> item);

    QPointer<ItemsCubit> m_items;
    std::optional<ItemModel> m_found;
    quint64 m_generation = 0;
};

} // namespace brinka
