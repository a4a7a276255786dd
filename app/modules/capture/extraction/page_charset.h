#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace brinka::link_metadata {

// How far into a page a <meta> charset declaration is looked for.
inline constexpr qsizetype kCharsetPrescanBytes = 4096;

// The charset a page's bytes are in, as declared: a byte-order mark, else the
// Content-Type header's charset, else the first <meta charset> or <meta
// http-equiv="Content-Type"> in the first 4 KB; empty when nothing declares one.
[[nodiscard]] QByteArray declaredCharset(QByteArrayView body, QByteArrayView contentType);

// Whether `charset` reads as UTF-8: it names UTF-8, names nothing, or names a
// charset this system has no decoder for.
[[nodiscard]] bool readsAsUtf8(const QByteArray& charset);

// The page's text in `charset` (ICU's decoders, through Qt), or as UTF-8 where
// readsAsUtf8; bytes that do not decode become replacement characters.
[[nodiscard]] QString decodePage(QByteArrayView body, const QByteArray& charset);

} // namespace brinka::link_metadata
