/*
 * Turns what the user types or pastes into links, tags and thumbnail decisions for the item form.
 * Link text passes through completedUrl() and then isSavableUrl(), and urlError() joins the two
 * into one answer. The functions in item_form keep no state between calls; they work on their
 * arguments and return new values. ItemFormRules puts them within reach of QML and adds the one
 * outside input, the system clipboard.
 */
#include "modules/items/logic/item_form.h"

#include "core/ui/qml_singleton.h"

#include "core/services/files_service/data/file_value.h"
#include "modules/collections/logic/collection_value.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace brinka::item_form {

bool isSavableUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Strict parsing reports malformed text as invalid instead of repairing it. The scheme is
    // tested separately because "example.com" alone parses as a valid relative URL.
    const QUrl url(trimmed, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

QString completedUrl(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1String("://")))
        return trimmed;
    // Text with a space inside is not taken for a host: "my site.com" comes back without a scheme,
    // and urlError() then refuses it.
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
    // For "example.com:8080/page" the host part is "example.com:8080"; "8080" reads as a number,
    // so it is cut off and "example.com" goes on to the host test.
    if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        bool numbered = false;
        host.mid(colon + 1).toInt(&numbered);
        if (!numbered)
            return trimmed; // a scheme of its own, as in "mailto:"
        host.truncate(colon);
    }
    // A single word such as "hello" is not completed, so it still lacks a scheme and fails
    // isSavableUrl(). "localhost" is the one dotless host let through.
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

namespace {

// takeTags() and suggestTags() both compare through this, so a tag that one counts as present is
// never offered as new by the other.
bool holdsTag(const QStringList& tags, const QString& tag) {
    return tags.contains(tag, Qt::CaseInsensitive);
}

} // namespace

TagInput takeTags(const QStringList& tags, const QString& text, bool finished) {
    static const QRegularExpression commas(QStringLiteral("[,\\x{060C}]"));
    QStringList pieces = text.split(commas);
    TagInput input{tags, {}};
    // split() keeps empty pieces, so there is a last piece to take even when the text is empty.
    // Unfinished "qt, c++, we" gives the tags "qt" and "c++" and the rest "we".
    if (!finished) {
        // Still being typed; a tag starts at its first letter.
        input.rest = pieces.takeLast();
        // Only leading spaces go. Trimming the end as well would remove the space just typed
        // between two words of one tag.
        qsizetype start = 0;
        while (start < input.rest.size() && input.rest.at(start).isSpace())
            ++start;
        input.rest = input.rest.mid(start);
    }
    for (const QString& piece : std::as_const(pieces)) {
        const QString tag = piece.trimmed();
        // The test runs against the growing list, so "Qt, qt" adds one tag, spelled as it came
        // first.
        if (!tag.isEmpty() && !holdsTag(input.tags, tag))
            input.tags.append(tag);
    }
    return input;
}

QStringList suggestTags(const QList<TagUse>& library, const QString& prefix,
                        const QStringList& chosen, int limit) {
    const QString start = prefix.trimmed();
    // One entry per tag in any letter case: its most used spelling, all uses.
    QList<TagUse> merged;
    // Maps a case-folded tag to its index in merged. An index stays valid while merged grows,
    // where a pointer to an element might not.
    QHash<QString, qsizetype> byFolded;
    for (const TagUse& use : library) {
        const QString tag = use.tag.trimmed();
        if (tag.isEmpty() || !tag.startsWith(start, Qt::CaseInsensitive) || holdsTag(chosen, tag))
            continue;
        const QString folded = tag.toCaseFolded();
        const auto found = byFolded.constFind(folded);
        if (found == byFolded.cend()) {
            byFolded.insert(folded, merged.size());
            merged.append({tag, use.uses});
            continue;
        }
        TagUse& kept = merged[*found];
        if (use.uses > kept.uses)
            kept.tag = tag;
        kept.uses += use.uses;
    }
    // Equal counts fall back to alphabetical order, so the offer does not depend on the order of
    // the library list.
    std::stable_sort(merged.begin(), merged.end(), [](const TagUse& a, const TagUse& b) {
        if (a.uses != b.uses)
            return a.uses > b.uses;
        return QString::compare(a.tag, b.tag, Qt::CaseInsensitive) < 0;
    });
    QStringList offered;
    for (const TagUse& use : std::as_const(merged)) {
        if (offered.size() >= limit)
            break;
        offered.append(use.tag);
    }
    return offered;
}

std::optional<QString> removedThumbnail(const std::optional<QString>& saved,
                                        const FileData& image) {
    if (!saved || saved->isEmpty())
        return std::nullopt;
    // With "a.png" saved, an uploaded "b.png" or no image at all returns "a.png"; an uploaded
    // "a.png" returns nothing, since the item still uses it.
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

QVariant ItemFormRules::takeTags(const QStringList& tags, const QString& text,
                                 bool finished) const {
    const item_form::TagInput input = item_form::takeTags(tags, text, finished);
    return QVariantMap{{QStringLiteral("tags"), input.tags}, {QStringLiteral("rest"), input.rest}};
}

ItemFormRules* ItemFormRules::create(QQmlEngine*, QJSEngine*) {
    return cppOwnedSingleton(&sharedInstance<ItemFormRules>());
}

} // namespace brinka
