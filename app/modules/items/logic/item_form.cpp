#include "modules/items/logic/item_form.h"

#include "core/ui/qml_singleton.h"

#include "core/services/files_service/data/file_value.h"
#include "modules/collections/logic/collection_value.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>
#include <algorithm>

namespace brinka::item_form {

bool isSavableUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    const QUrl url(trimmed, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

QString completedUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1String("://")))
        return trimmed;
    for (const QChar c : trimmed) {
        if (c.isSpace())
            return trimmed;
    }
    // The host is what comes before the first path, query or fragment; a
    // port after it reads to QUrl as a scheme, so it is looked at by hand.
    qsizetype end = trimmed.size();
    for (const QChar stop : {QLatin1Char('/'), QLatin1Char('?'), QLatin1Char('#')}) {
        const qsizetype at = trimmed.indexOf(stop);
        if (at >= 0)
            end = std::min(end, at);
    }
    QString host = trimmed.left(end);
    if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        bool numbered = false;
        host.mid(colon + 1).toInt(&numbered);
        if (!numbered)
            return trimmed; // a scheme of its own, as in "mailto:"
        host.truncate(colon);
    }
    const bool named = host.contains(QLatin1Char('.')) && !host.startsWith(QLatin1Char('.')) &&
                       !host.endsWith(QLatin1Char('.'));
    if (!named && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
        return trimmed;
    return QStringLiteral("https://") + trimmed;
}

QString urlError(const QString& text) {
    if (text.trimmed().isEmpty())
        return QStringLiteral("url_is_required");
    return isSavableUrl(completedUrl(text)) ? QString() : QStringLiteral("enter_valid_url");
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

std::optional<QString> removedThumbnail(const std::optional<QString>& saved,
                                        const FileData& image) {
    if (!saved || saved->isEmpty())
        return std::nullopt;
    const bool removed = image.status == FileStatus::none;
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
