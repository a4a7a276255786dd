#pragma once

#include <QString>

namespace brinka::html_entities {

// The text with its character references decoded: the named entities of
// HTML 4 ("&ouml;", "&mdash;", "&euro;"), decimal and hexadecimal ones
// ("&#246;", "&#xF6;"), each read once, left to right. A reference to no
// character (0, a surrogate, past U+10FFFF) becomes U+FFFD; an unknown name,
// or an ampersand that starts none, stays as written. Without `ampersands`,
// "&amp;" stays too (for text whose ampersands were decoded before).
[[nodiscard]] QString decode(const QString& text, bool ampersands = true);

} // namespace brinka::html_entities
