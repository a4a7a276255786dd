#pragma once

#include "modules/items/data/item_model.h"
#include "modules/items/logic/duplicate_check.h"
#include "modules/items/logic/items_cubit.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace brinka {

// The item form's state: one property per field, the link's validation and
// the save, for a new item (no itemId) or over the item with `itemId`.
// The view binds its fields to the properties and hears of its own save
// through saved() and saveFailed(). An edit over a version changed on
// another device is saved too: the outbox merges it when it is sent.
class ItemFormBackend : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY itemIdChanged)
    Q_PROPERTY(QString url MEMBER m_url NOTIFY urlChanged)
    Q_PROPERTY(QString title MEMBER m_title NOTIFY titleChanged)
    Q_PROPERTY(QString description MEMBER m_description NOTIFY descriptionChanged)
    Q_PROPERTY(QString platform MEMBER m_platform NOTIFY platformChanged)
    Q_PROPERTY(QStringList tags MEMBER m_tags NOTIFY tagsChanged)
    Q_PROPERTY(QStringList relatedLinks MEMBER m_relatedLinks NOTIFY relatedLinksChanged)
    // A CollectionValue, or nothing (no collection).
    Q_PROPERTY(QVariant collection MEMBER m_collection NOTIFY collectionChanged)
    Q_PROPERTY(QString color MEMBER m_color NOTIFY colorChanged)
    Q_PROPERTY(bool pinned MEMBER m_pinned NOTIFY pinnedChanged)
    // The thumbnail (a FileValue); the saved one it started with.
    Q_PROPERTY(QVariant image MEMBER m_image NOTIFY imageChanged)
    Q_PROPERTY(QString savedThumbnail READ savedThumbnail NOTIFY loaded)
    // "" or the translation key of the link field's error.
    Q_PROPERTY(QString urlErrorKey READ urlErrorKey NOTIFY urlErrorKeyChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // The library's tags offered for the tag being typed (suggestTags()).
    Q_PROPERTY(QStringList tagSuggestions READ tagSuggestions NOTIFY tagSuggestionsChanged)
    // The item already saved with the link, when the last save stopped on it.
    Q_PROPERTY(brinka::DuplicateCheck* duplicate READ duplicate CONSTANT)
public:
    explicit ItemFormBackend(QObject* parent = nullptr);

    // The state holder the form saves through; by default the app's.
    void setItems(ItemsCubit* items) {
        m_items = items;
        m_duplicate->setItems(items);
    }

    [[nodiscard]] QString itemId() const { return m_itemId; }
    void setItemId(const QString& id);
    [[nodiscard]] bool editing() const { return !m_itemId.isEmpty(); }
    [[nodiscard]] QString savedThumbnail() const { return m_savedThumbnail; }
    [[nodiscard]] QString urlErrorKey() const { return m_urlErrorKey; }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] DuplicateCheck* duplicate() const { return m_duplicate; }
    [[nodiscard]] QStringList tagSuggestions() const { return m_tagSuggestions; }

    // The item the fields describe: texts trimmed, empty ones absent; the
    // thumbnail only once uploaded; the version the form was opened on.
    [[nodiscard]] ItemModel item() const;
    // Fills the fields with the item's values.
    void fill(const ItemModel& item);
    QCoro::Task<void> loadFromMirror();

    // Editing: the item's values as the list has them now. Adding:
    // empty fields in `startCollection` (a CollectionValue or nothing).
    Q_INVOKABLE void load(const QVariant& startCollection = QVariant());
    Q_INVOKABLE void clearUrlError();
    // Offers the library's tags that start with `prefix` and are not on the
    // item yet, from the mirror; a later call wins over one still reading.
    Q_INVOKABLE void suggestTags(const QString& prefix);
    Q_INVOKABLE void clearTagSuggestions();
    QCoro::Task<void> suggestTagsTask(QString prefix);
    // Checks the link and starts saving; false when the link is refused
    // (urlErrorKey tells why) or a save is under way.
    Q_INVOKABLE bool save();
    // Saves a link the library holds already (the user saw the warning).
    Q_INVOKABLE bool saveAnyway();
    // Saves and reports the outcome through the signals; also what save()
    // runs.
    QCoro::Task<void> saveTask();

signals:
    void itemIdChanged();
    void urlChanged();
    void titleChanged();
    void descriptionChanged();
    void platformChanged();
    void tagsChanged();
    void relatedLinksChanged();
    void collectionChanged();
    void colorChanged();
    void pinnedChanged();
    void imageChanged();
    void loaded();
    void urlErrorKeyChanged();
    void savingChanged();
    void tagSuggestionsChanged();
    void saved();
    void saveFailed();
    // Nothing was saved: the link is in the library already (`duplicate`
    // says where). A new item's link is checked, and an edit's when it
    // changes the address.
    void duplicateFound();

private:
    [[nodiscard]] ItemsCubit* items() const;
    void setSaving(bool saving);
    // Whether saving the link must first look for it in the library.
    [[nodiscard]] bool checksForDuplicate(const QString& url) const;

    QPointer<ItemsCubit> m_items;
    QString m_itemId;
    QString m_url;
    QString m_title;
    QString m_description;
    QString m_platform;
    QStringList m_tags;
    QStringList m_relatedLinks;
    QVariant m_collection;
    QString m_color;
    bool m_pinned = false;
    QVariant m_image;
    QString m_savedThumbnail;
    QString m_version;
    QString m_urlErrorKey;
    bool m_saving = false;
    // The address the edited item has, and the one the user chose to save
    // although the library holds it (both normalised).
    QString m_savedAddress;
    QString m_acceptedDuplicate;
    DuplicateCheck* m_duplicate;
    QStringList m_tagSuggestions;
    quint64 m_suggestionRound = 0;
};

} // namespace brinka
