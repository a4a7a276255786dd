/*
 * Holds the values of an item being added or edited, and moves them from and to the ItemsCubit.
 * load() takes an edited item from the shown list, or from the mirror when the list lacks it, and
 * fill() spreads it over the fields. save() checks the link at once and starts saveTask(), which
 * looks for a duplicate and then adds or updates. fill() also records the version, thumbnail and
 * address that a later save compares against, so an edit has to be loaded before it is saved. The
 * coroutines keep guarded pointers, because the form or the cubit may be destroyed while they
 * wait.
 */
#include "modules/items/logic/item_form_backend.h"

#include "core/di/service_registry.h"
#include "core/helpers/url_normalization.h"
#include "core/logging/log_categories.h"
#include "core/services/files_service/data/file_value.h"
#include "modules/collections/logic/collection_value.h"
#include "modules/items/logic/item_form.h"
#include "modules/items/logic/items_cubit.h"

#include <QDebug>

namespace brinka {

namespace {

std::optional<QString> trimmedText(const QString& value) {
    const QString text = value.trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QStringList> nonEmptyList(const QStringList& list) {
    return list.isEmpty() ? std::nullopt : std::optional<QStringList>(list);
}

// Sets a field and tells its view, when it changed.
template <class T, class Signal>
void assign(ItemFormBackend* form, T& field, T value, Signal changed) {
    if (field == value)
        return;
    // The field changes before the signal goes out, so handlers read the new value. Staying silent
    // on equal values matters for the link, whose signal clears the duplicate warning.
    field = std::move(value);
    emit(form->*changed)();
}

} // namespace

ItemFormBackend::ItemFormBackend(QObject* parent)
    : QObject(parent), m_items(sl().find<ItemsCubit>().get()),
      m_duplicate(new DuplicateCheck(this)) {
    // A warning is about the link it was given.
    connect(this, &ItemFormBackend::urlChanged, m_duplicate, &DuplicateCheck::clear);
}

// The guarded pointer turns null once the cubit is destroyed, so callers test the result each
// time.
ItemsCubit* ItemFormBackend::items() const {
    return m_items.data();
}

// This only switches between adding and editing; the item's values arrive with load(). The same
// signal also notifies the editing property.
void ItemFormBackend::setItemId(const QString& id) {
    if (m_itemId == id)
        return;
    m_itemId = id;
    emit itemIdChanged();
}

void ItemFormBackend::suggestTags(const QString& prefix) {
    suggestTagsTask(prefix);
}

void ItemFormBackend::clearTagSuggestions() {
    // The round moves on even when no suggestions are shown, so that a reading still under way
    // cannot bring its tags back after the clear.
    ++m_suggestionRound;
    if (m_tagSuggestions.isEmpty())
        return;
    m_tagSuggestions.clear();
    emit tagSuggestionsChanged();
}

QCoro::Task<void> ItemFormBackend::suggestTagsTask(QString prefix) {
    // Enough to choose from without covering the form.
    constexpr int kOffered = 6;
    QPointer<ItemFormBackend> self(this);
    QPointer<ItemsCubit> cubit(items());
    // Each call takes a new number. If "q" is round 1 and "qt" round 2, the answer to "q" finds
    // the counter at 2 and is dropped, whichever finishes first.
    const quint64 round = ++m_suggestionRound;
    QStringList offered;
    if (cubit) {
        try {
            offered = co_await cubit->tagSuggestions(std::move(prefix), m_tags, kOffered);
        } catch (const std::exception& error) {
            // Without suggestions the user still types the tag.
            qCWarning(lcItems).noquote() << QStringLiteral("Reading the library's tags failed: ") +
                                                QString::fromUtf8(error.what());
        }
    }
    // self is tested first because the other two tests read members. After a failed reading
    // offered is empty, so older suggestions are taken away.
    if (!self || round != m_suggestionRound || offered == m_tagSuggestions)
        co_return;
    m_tagSuggestions = offered;
    emit tagSuggestionsChanged();
}

void ItemFormBackend::setSaving(bool saving) {
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}

ItemModel ItemFormBackend::item() const {
    ItemModel item;
    if (editing())
        item.id = m_itemId;
    item.url = m_url.trimmed();
    item.title = trimmedText(m_title);
    item.description = trimmedText(m_description);
    item.platform = trimmedText(m_platform);
    item.tags = nonEmptyList(m_tags);
    item.relatedLinks = nonEmptyList(m_relatedLinks);
    if (m_collection.canConvert<CollectionValue>())
        item.collection = m_collection.value<CollectionValue>().toOptional();
    item.color = trimmedText(m_color);
    item.isPinned = m_pinned;
    if (!m_version.isEmpty())
        item.updatedAtExact = m_version;
    const FileData image = FileValue::fromVariant(m_image);
    // An image that is missing, uploading or failed leaves the address unset here. saveTask()
    // tells a removal from an unfinished upload through removedThumbnail().
    if (image.status == FileStatus::uploaded)
        item.thumbnailUrl = image.uploadedUrl;
    return item;
}

void ItemFormBackend::fill(const ItemModel& item) {
    assign(this, m_url, item.url.value_or(QString()), &ItemFormBackend::urlChanged);
    assign(this, m_title, item.title.value_or(QString()), &ItemFormBackend::titleChanged);
    assign(this, m_description, item.description.value_or(QString()),
           &ItemFormBackend::descriptionChanged);
    assign(this, m_platform, item.platform.value_or(QString()), &ItemFormBackend::platformChanged);
    assign(this, m_tags, item.tags.value_or(QStringList()), &ItemFormBackend::tagsChanged);
    assign(this, m_relatedLinks, item.relatedLinks.value_or(QStringList()),
           &ItemFormBackend::relatedLinksChanged);
    m_collection =
        item.collection ? QVariant::fromValue(CollectionValue(item.collection)) : QVariant();
    emit collectionChanged();
    assign(this, m_color, item.color.value_or(QString()), &ItemFormBackend::colorChanged);
    assign(this, m_pinned, item.isPinned, &ItemFormBackend::pinnedChanged);
    // No signal here: savedThumbnail notifies through loaded(), which load() and loadFromMirror()
    // emit after filling. The value stays as the baseline while the user changes m_image.
    m_savedThumbnail = item.thumbnailUrl.value_or(QString());
    m_image = QVariant::fromValue(FileValue(m_savedThumbnail.isEmpty()
                                                ? FileData::empty()
                                                : FileData::fromUploadedUrl(m_savedThumbnail)));
    emit imageChanged();
    m_version = item.updatedAtExact.value_or(QString());
    // Taken from the item and not from the field, so typing does not move it. Normalised the same
    // way as the address checksForDuplicate() compares it with.
    m_savedAddress = normalizedUrl(item.url.value_or(QString()));
}

void ItemFormBackend::load(const QVariant& startCollection) {
    if (editing()) {
        if (const auto shown = items() ? items()->shownItem(m_itemId) : std::nullopt) {
            fill(*shown);
        } else {
            // A row outside the list's window: as the mirror has it.
            loadFromMirror();
            // loadFromMirror() emits loaded() itself once the item has been read; going on from
            // here would announce it too early.
            return;
        }
    } else {
        // A CollectionValue that holds no collection becomes an empty QVariant, the same form
        // fill() uses for an item without one.
        m_collection = startCollection.canConvert<CollectionValue>() &&
                               startCollection.value<CollectionValue>().toOptional()
                           ? startCollection
                           : QVariant();
        emit collectionChanged();
    }
    emit loaded();
}

QCoro::Task<void> ItemFormBackend::loadFromMirror() {
    QPointer<ItemFormBackend> self(this);
    QPointer<ItemsCubit> cubit(items());
    if (!cubit)
        co_return;
    QString id = m_itemId;
    const auto item = co_await cubit->findItem(std::move(id));
    if (!self)
        co_return;
    // When the mirror has no such item the fields stay as they are, and loaded() is still emitted.
    if (item)
        fill(*item);
    emit loaded();
}

void ItemFormBackend::clearUrlError() {
    if (m_urlErrorKey.isEmpty())
        return;
    m_urlErrorKey.clear();
    emit urlErrorKeyChanged();
}

bool ItemFormBackend::checksForDuplicate(const QString& url) const {
    const QString address = normalizedUrl(url);
    // The user's consent covers one address. Changing the link to another address brings the check
    // back.
    if (address == m_acceptedDuplicate)
        return false;
    return !editing() || address != m_savedAddress;
}

bool ItemFormBackend::saveAnyway() {
    // Recorded before save(), whose task consults it straight away. The save that raised the
    // warning has already completed m_url, so an unchanged link gives the same address here as in
    // the check.
    m_acceptedDuplicate = normalizedUrl(m_url);
    return save();
}

bool ItemFormBackend::save() {
    if (m_saving)
        return false;
    const QString error = item_form::urlError(m_url);
    if (error.isEmpty())
        assign(this, m_url, item_form::completedUrl(m_url), &ItemFormBackend::urlChanged);
    if (error != m_urlErrorKey) {
        m_urlErrorKey = error;
        emit urlErrorKeyChanged();
    }
    if (!error.isEmpty())
        return false;
    // The task runs up to its first wait before save() returns. True therefore means started, not
    // saved, and without a cubit saveFailed() has already been emitted by then.
    saveTask();
    return true;
}

QCoro::Task<void> ItemFormBackend::saveTask() {
    QPointer<ItemFormBackend> self(this);
    QPointer<ItemsCubit> cubit(items());
    if (!cubit) {
        emit saveFailed();
        co_return;
    }
    setSaving(true);
    // A snapshot taken before the first wait, so fields edited during the duplicate check do not
    // alter the item being saved. item() always sets the url, which makes the dereferences below
    // valid.
    const ItemModel item = this->item();
    if (checksForDuplicate(*item.url)) {
        QString url = *item.url;
        QString exceptId = m_itemId;
        const bool found = co_await m_duplicate->checkTask(std::move(url), std::move(exceptId));
        if (!self)
            co_return;
        if (found || !cubit) {
            // Saving ends before the signal, so a handler can call saveAnyway() directly; save()
            // refuses while m_saving is set.
            setSaving(false);
            if (found)
                emit duplicateFound();
            else
                emit saveFailed();
            co_return;
        }
    }
    ItemsCubit::ChangeOutcome outcome = ItemsCubit::ChangeOutcome::Failed;
    if (editing()) {
        // Named arguments: g++ 12 destroys a temporary argument of an
        // awaited coroutine twice.
        const std::optional<QString> saved =
            m_savedThumbnail.isEmpty() ? std::nullopt : std::optional(m_savedThumbnail);
        std::optional<QString> removed =
            item_form::removedThumbnail(saved, FileValue::fromVariant(m_image));
        outcome = co_await cubit->updateItemTask(item, std::move(removed));
    } else {
        outcome = co_await cubit->addItemTask(item);
    }
    // If the form was closed meanwhile, the outcome is simply not reported; the cubit's work is
    // already done.
    if (!self)
        co_return;
    setSaving(false);
    switch (outcome) {
    case ItemsCubit::ChangeOutcome::Saved:
        // A form that stays open goes on from the version just saved.
        if (editing())
            load();
        emit saved();
        break;
    // Both outcomes look the same to the view. The fields are left untouched, so save() can be
    // tried again.
    case ItemsCubit::ChangeOutcome::Failed:
    case ItemsCubit::ChangeOutcome::Dropped:
        emit saveFailed();
        break;
    }
}

} // namespace brinka
