/*
 * Decides which text counts as a link and what a list or a stored thumbnail becomes after an edit,
 * and offers link and list rules to QML through ItemFormRules. The functions in item_form keep no
 * state; clipboardUrl() reads the system clipboard and passes its text through clipboardPrefill().
 */
#include "modules/items/logic/item_form.h"

#include "core/ui/qml_singleton.h"

#include "core/services/files_service/data/file_value.h"
#include "modules/collections/logic/collection_value.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

namespace brinka::item_form {

bool isSavableUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Strict parsing does not repair bad input, and a bare word still parses as a relative URL,
    // which is why the scheme is tested too.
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
    // The match is case-sensitive and looks at the start alone, so the rest of the text is not
    // validated here.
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

std::optional<QString> removedThumbnail(const std::optional<QString>& saved,
                                        const FileData& image) {
    if (!saved || saved->isEmpty())
        return std::nullopt;
    const bool removed = image.status == FileStatus::none;
    // With t1 saved, an uploaded t2 returns t1, an uploaded t1 returns nothing, and an emptied
    // image returns t1.
    const bool replaced = image.status == FileStatus::uploaded && image.uploadedUrl != saved;
    return removed || replaced ? saved : std::nullopt;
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
