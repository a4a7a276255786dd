#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <array>
#include <optional>

namespace brinka::link_metadata {

// The <meta> tags a page's metadata is read from.
enum class MetaField { OgTitle, OgDescription, OgType, OgImage, OgSiteName, Description, Keywords };
inline constexpr std::size_t kMetaFieldCount = 7;

// A run of the scanned text: [start, start + length).
struct TextSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// What one pass over a page found, as places in its text.
struct TagScan {
    // Per field, the content of the first <meta> tag naming it; absent when no
    // tag names it or that tag has no non-empty content (later tags never count).
    std::array<std::optional<TextSpan>, kMetaFieldCount> content;
    // The text of the first <title> element that holds text and no tag.
    std::optional<TextSpan> title;

    [[nodiscard]] const std::optional<TextSpan>& operator[](MetaField field) const {
        return content[static_cast<std::size_t>(field)];
    }
};

// One pass over the page. A tag is what `<meta`, a white-space character and
// everything up to the next `>` make, wherever it sits (comments and scripts
// included); an attribute is `name="value"` with either quote on each side,
// its name and value compared without regard to case (Unicode's caseless
// matching, so U+017F matches s and U+212A matches k). The first tag of a kind
// counts wherever it stands, so the scan cannot stop at </head>; it stops once
// every field is settled.
// The UTF-8 form scans the bytes as they came: every ASCII byte of UTF-8 is a
// character of its own, so only those two letters need more than one byte.
[[nodiscard]] TagScan scanTags(QByteArrayView utf8);
[[nodiscard]] TagScan scanTags(QStringView text);

} // namespace brinka::link_metadata
