#pragma once

#include "core/helpers/url_normalization.h"
#include "modules/items/data/item_content.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace brinka {

// One link of a bookmark file.
struct BookmarkLink {
    QString url;
    QString title;
    std::optional<QString> description;
    QStringList tags;
    std::optional<QDateTime> addedAt;
    std::optional<QDateTime> modifiedAt;
    // Only Brinka's own export carries these.
    std::optional<QString> platform;
    std::optional<QString> contentType;
    std::optional<QString> color;
    std::optional<QString> thumbnailUrl;
    QStringList relatedLinks;
    bool pinned = false;
    // The link's readable copy, as Brinka's own export carries it (under
    // "readable_copy": the backend row's columns, without the item's id and
    // the row's times on the backend); the copy's itemId is empty.
    std::optional<ItemContent> copy;
    bool operator==(const BookmarkLink&) const = default;
};

// A folder of a bookmark file, with its sub-folders in file order. The root
// folder has no name.
struct BookmarkFolder {
    QString name;
    std::optional<QString> icon; // Brinka's own exports keep the collection's emoji
    bool pinned = false;
    QList<BookmarkFolder> folders;
    QList<BookmarkLink> links;

    [[nodiscard]] qsizetype linkCount() const;
    [[nodiscard]] qsizetype folderCount() const;
    bool operator==(const BookmarkFolder&) const = default;
};

// A whole file as read, and what the reading left out or changed so that
// every link kept can be stored.
struct BookmarkFile {
    BookmarkFolder root;
    // Links left out: addresses that are not web links (only http and https
    // are kept: javascript:, vbscript:, data:, file:, place: … in any
    // spelling are not), and links too large to store.
    int skipped = 0;
    int tooLarge = 0;
    // Titles, descriptions and folder names cut at a word to their limit.
    int shortened = 0;
    // Links and folders whose text held control characters, now dropped.
    int cleaned = 0;
    // Folders nested past kMaxDepth: their links are in the deepest folder kept.
    int flattened = 0;

    // Whether anything was left out or changed.
    [[nodiscard]] bool adjusted() const {
        return skipped + tooLarge + shortened + cleaned + flattened > 0;
    }
    bool operator==(const BookmarkFile&) const = default;
};

// The bookmark file browsers and bookmark services export (the "Netscape
// bookmark file" HTML, and the flat <ul><li><a> lists some services write),
// and Brinka's own JSON export.
namespace bookmark_file {

// Folders deeper than this are read into the deepest folder kept.
inline constexpr int kMaxDepth = 64;
// What one link or folder may hold once read, in characters (UTF-16 units).
// The backend takes at most 1 MiB in one request, so longer texts are cut;
// a link whose stored row would still pass kMaxLinkBytes (a huge list of
// tags or related links) is left out.
inline constexpr qsizetype kMaxTitleLength = 1000;
inline constexpr qsizetype kMaxDescriptionLength = 10000;
inline constexpr qsizetype kMaxFolderNameLength = 200;
inline constexpr qsizetype kMaxUrlLength = 8192;
inline constexpr qsizetype kMaxLinkBytes = 64 * 1024;

// Reads either format, telling them apart by the first non-space byte. Never
// fails: bytes that are not valid in the file's charset become U+FFFD, and
// what is not understood is passed over.
[[nodiscard]] BookmarkFile parse(const QByteArray& bytes);
[[nodiscard]] BookmarkFile parseHtml(const QByteArray& bytes);
// Throws std::invalid_argument for JSON that is not a Brinka export.
[[nodiscard]] BookmarkFile parseJson(const QByteArray& bytes);

// A well-formed Netscape bookmark file (UTF-8) that browsers import.
[[nodiscard]] QByteArray writeHtml(const BookmarkFolder& root);
// Brinka's own export: the folder tree with icons and pins, every link field.
[[nodiscard]] QByteArray writeJson(const BookmarkFolder& root);

// A date attribute: seconds since the epoch, or milliseconds or
// microseconds, told apart by magnitude. Absent for 0 and for text.
[[nodiscard]] std::optional<QDateTime> dateFromAttribute(const QString& text);
// &amp; &lt; &ouml; &#233; &#x1F600; … to the characters they name; unknown ones stay.
[[nodiscard]] QString decodeEntities(const QString& text);
// The address an import keeps for a link's href (its entities decoded): as
// a browser reads it, without the spaces and control characters at its ends
// and the tabs and line breaks inside it; absent unless that is an http or
// https address with a host.
[[nodiscard]] std::optional<QString> webAddress(const QString& href);
// Whether an address is left out of an import (not a web link).
[[nodiscard]] bool isSkippedScheme(const QString& url);
// `text` with its control characters dropped (tab and line feed stay when
// `keepLines`), and whether any was.
[[nodiscard]] QString withoutControls(const QString& text, bool keepLines, bool* dropped = nullptr);
// `text` cut to at most `limit` characters: at the last space before the
// limit when there is one in its last fifth, with an ellipsis.
[[nodiscard]] QString cutAtWord(const QString& text, qsizetype limit);

} // namespace bookmark_file

} // namespace brinka
