// Any bytes as a bookmark file (HTML or Brinka's JSON): the reader returns or
// refuses JSON it cannot read, and every link it keeps can be stored: an http
// or https address, texts within their limits and free of control
// characters, folders no deeper than the limit. What it read writes out and
// reads back.
#include "modules/transfer/data/bookmark_file.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {

using namespace brinka;

bool hasControls(const QString& text, bool linesAllowed) {
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (linesAllowed && (unit == '\t' || unit == '\n'))
            continue;
        if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F))
            return true;
    }
    return false;
}

void check(const BookmarkFolder& folder, int depth) {
    if (depth > bookmark_file::kMaxDepth ||
        folder.name.size() > bookmark_file::kMaxFolderNameLength || hasControls(folder.name, false))
        std::abort();
    for (const BookmarkLink& link : folder.links) {
        const QString scheme = link.url.section(QLatin1Char(':'), 0, 0).toLower();
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            std::abort();
        if (link.url.size() > bookmark_file::kMaxUrlLength || hasControls(link.url, false))
            std::abort();
        if (link.title.size() > bookmark_file::kMaxTitleLength || hasControls(link.title, false))
            std::abort();
        if (link.description && (link.description->size() > bookmark_file::kMaxDescriptionLength ||
                                 hasControls(*link.description, true)))
            std::abort();
        for (const QString& tag : link.tags) {
            if (hasControls(tag, false))
                std::abort();
        }
    }
    for (const BookmarkFolder& child : folder.folders)
        check(child, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    BookmarkFile file;
    try {
        file = bookmark_file::parse(bytes);
    } catch (const std::invalid_argument&) {
        return 0; // JSON that is not a Brinka export: refused, as it should be
    }
    check(file.root, 0);
    // Written out, it reads back with every link.
    const qsizetype links = file.root.linkCount();
    if (bookmark_file::parseJson(bookmark_file::writeJson(file.root)).root.linkCount() != links)
        std::abort();
    (void)bookmark_file::parseHtml(bookmark_file::writeHtml(file.root));
    return 0;
}
