#pragma once

// Saved pages as the tools and benchmarks read them: a file's bytes, or a
// gzip file's decompressed bytes, up to a limit.

#include "modules/capture/extraction/page_charset.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <optional>

#include <zlib.h>

namespace brinka {

// At most `limit` bytes of a gzip stream, decompressed; none when it is not one.
inline std::optional<QByteArray> gunzip(const QByteArray& compressed, qsizetype limit) {
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray out;
    out.resize(std::min<qsizetype>(limit, std::max<qsizetype>(compressed.size() * 8, 1 << 16)));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    int status = Z_OK;
    while (status == Z_OK && qsizetype(stream.total_out) < limit) {
        if (qsizetype(stream.total_out) == out.size())
            out.resize(std::min(limit, out.size() * 2));
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + stream.total_out);
        stream.avail_out = uInt(out.size() - qsizetype(stream.total_out));
        status = inflate(&stream, Z_NO_FLUSH);
    }
    const bool ok =
        status == Z_STREAM_END || (status == Z_OK && qsizetype(stream.total_out) >= limit);
    out.resize(qsizetype(stream.total_out));
    inflateEnd(&stream);
    if (!ok)
        return std::nullopt;
    return out;
}

// A saved page's first `limit` bytes (decompressed when its name ends in .gz).
inline std::optional<QByteArray> readSavedPage(const QString& path, qsizetype limit,
                                               QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QString("cannot read %1: %2").arg(file.fileName(), file.errorString());
        return std::nullopt;
    }
    if (!path.endsWith(".gz"))
        return file.read(limit);
    std::optional<QByteArray> bytes = gunzip(file.readAll(), limit);
    if (!bytes)
        error = QString("cannot decompress %1").arg(file.fileName());
    return bytes;
}

// A saved page's bytes as UTF-8, decoded from the charset they declare (a
// file has no header, so its <meta>), as the article extractor reads them.
inline QByteArray pageAsUtf8(const QByteArray& bytes) {
    const QByteArray charset = link_metadata::declaredCharset(bytes, {});
    if (link_metadata::readsAsUtf8(charset))
        return bytes;
    return link_metadata::decodePage(bytes, charset).toUtf8();
}

} // namespace brinka
