#pragma once

#include "core/helpers/url_normalization.h"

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

// A whole file as read: the tree, and how many links were left out
// (addresses that are not web links: javascript:, place:, data:, file:).
struct BookmarkFile {
    BookmarkFolder root;
    int skipped = 0;
    bool operator==(const BookmarkFile&) const = default;
};

// The bookmark file browsers and bookmark services export (the "Netscape
// bookmark file" HTML, and the flat <ul><li><a> lists some services write),
// and Brinka's own JSON export.
namespace bookmark_file {

// Folders deeper than this are read into the deepest folder kept.
inline constexpr int kMaxDepth = 128;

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
// Whether an address is left out of an import (not a web link).
[[nodiscard]] bool isSkippedScheme(const QString& url);

} // namespace bookmark_file

} // namespace brinka
