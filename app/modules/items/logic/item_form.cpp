#include "modules/items/logic/item_form.h"

#include "core/ui/qml_singleton.h"

#include "core/services/files_service/data/file_value.h"
#include "modules/collections/logic/collection_value.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

namespace brinka::item_form {

namespace {

std::optional<QString> trimmedText(const QVariant& value) {
    const QString text = value.toString().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

std::optional<QStringList> nonEmptyList(const QVariant& value) {
    const QStringList list = value.toStringList();
    return list.isEmpty() ? std::nullopt : std::optional<QStringList>(list);
}

} // namespace

bool isSavableUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QUrl url(trimmed, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

QString urlError(const QString& text) {
    if (text.trimmed().isEmpty())
        return QStringLiteral("url_is_required");
    return isSavableUrl(text) ? QString() : QStringLiteral("enter_valid_url");
}

QString clipboardPrefill(const QString& clipboardText) {
    const QString trimmed = clipboardText.trimmed();
    if (trimmed.startsWith(QLatin1String("http://")) ||
        trimmed.startsWith(QLatin1String("https://")))
        return trimmed;
    return {};
}

QStringList withEntry(const QStringList& list, const QString& entry) {
    const QString trimmed = entry.trimmed();
    if (trimmed.isEmpty() || list.contains(trimmed))
        return list;
    QStringList next = list;
    next.append(trimmed);
    return next;
}

ItemModel itemFromForm(const QVariantMap& form, std::optional<QString> id) {
    ItemModel item;
    item.id = std::move(id);
    item.url = form.value(QStringLiteral("url")).toString().trimmed();
    item.title = trimmedText(form.value(QStringLiteral("title")));
    item.description = trimmedText(form.value(QStringLiteral("description")));
    item.platform = trimmedText(form.value(QStringLiteral("platform")));
    item.tags = nonEmptyList(form.value(QStringLiteral("tags")));
    item.relatedLinks = nonEmptyList(form.value(QStringLiteral("relatedLinks")));
    const QVariant collection = form.value(QStringLiteral("collection"));
    if (collection.canConvert<CollectionValue>())
        item.collection = collection.value<CollectionValue>().toOptional();
    item.color = trimmedText(form.value(QStringLiteral("color")));
    item.isPinned = form.value(QStringLiteral("isPinned")).toBool();
    if (const QString version = form.value(QStringLiteral("version")).toString();
        !version.isEmpty())
        item.updatedAtExact = version;
    const FileData image = FileValue::fromVariant(form.value(QStringLiteral("image")));
    if (image.status == FileStatus::uploaded)
        item.thumbnailUrl = image.uploadedUrl;
    return item;
}

std::optional<QString> removedThumbnail(const std::optional<QString>& saved,
                                        const FileData& image) {
    if (!saved || saved->isEmpty())
        return std::nullopt;
    const bool removed = image.status == FileStatus::none;
    const bool replaced = image.status == FileStatus::uploaded && image.uploadedUrl != saved;
    return removed || replaced ? saved : std::nullopt;
}

QVariantMap formOf(const ItemModel& item) {
    const QString thumbnail = item.thumbnailUrl.value_or(QString());
    const FileData image =
        thumbnail.isEmpty() ? FileData::empty() : FileData::fromUploadedUrl(thumbnail);
    return {
        {QStringLiteral("url"), item.url.value_or(QString())},
        {QStringLiteral("title"), item.title.value_or(QString())},
        {QStringLiteral("description"), item.description.value_or(QString())},
        {QStringLiteral("platform"), item.platform.value_or(QString())},
        {QStringLiteral("tags"), item.tags.value_or(QStringList())},
        {QStringLiteral("relatedLinks"), item.relatedLinks.value_or(QStringList())},
        {QStringLiteral("collection"), QVariant::fromValue(CollectionValue(item.collection))},
        {QStringLiteral("color"), item.color.value_or(QString())},
        {QStringLiteral("isPinned"), item.isPinned},
        {QStringLiteral("image"), QVariant::fromValue(FileValue(image))},
        {QStringLiteral("version"), item.updatedAtExact.value_or(QString())},
    };
}

} // namespace brinka::item_form

namespace brinka {

QString ItemFormRules::clipboardUrl() const {
    const auto* clipboard = QGuiApplication::clipboard();
    return clipboard ? item_form::clipboardPrefill(clipboard->text()) : QString();
}

ItemFormRules* ItemFormRules::create(QQmlEngine*, QJSEngine*) {
    return cppOwnedSingleton(&sharedInstance<ItemFormRules>());
}

} // namespace brinka
