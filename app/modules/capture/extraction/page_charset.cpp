#include "modules/capture/extraction/page_charset.h"

#include <QStringDecoder>

namespace brinka::link_metadata {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool startsWithCaseless(QByteArrayView text, qsizetype at, QByteArrayView word) {
    return text.size() - at >= word.size() &&
           qstrnicmp(text.data() + at, word.data(), word.size()) == 0;
}

qsizetype skipSpaces(QByteArrayView text, qsizetype at) {
    while (at < text.size() && isSpace(text[at]))
        ++at;
    return at;
}

// The charset parameter of a Content-Type value ("text/html; charset=…"),
// quoted or not; empty when it has none.
QByteArray charsetParameter(QByteArrayView value) {
    for (qsizetype at = 0; at + 7 <= value.size(); ++at) {
        if (!startsWithCaseless(value, at, "charset"))
            continue;
        qsizetype cursor = skipSpaces(value, at + 7);
        if (cursor >= value.size() || value[cursor] != '=')
            continue;
        cursor = skipSpaces(value, cursor + 1);
        if (cursor >= value.size())
            return {};
        const char quote = value[cursor];
        if (quote == '"' || quote == '\'') {
            const qsizetype end = value.indexOf(quote, cursor + 1);
            return end < 0 ? QByteArray()
                           : value.sliced(cursor + 1, end - cursor - 1).toByteArray();
        }
        qsizetype end = cursor;
        while (end < value.size() && !isSpace(value[end]) && value[end] != ';')
            ++end;
        return value.sliced(cursor, end - cursor).toByteArray();
    }
    return {};
}

// The attributes of one tag that a charset declaration may use.
struct MetaAttributes {
    QByteArray charset;
    QByteArray httpEquiv;
    QByteArray content;
    qsizetype end = 0; // where reading stopped: the tag's '>' or the end of the text
};

// Reads name=value pairs from `at` to the tag's end; values quoted or bare.
MetaAttributes readAttributes(QByteArrayView text, qsizetype at) {
    MetaAttributes found;
    while (true) {
        while (at < text.size() && (isSpace(text[at]) || text[at] == '/'))
            ++at;
        if (at >= text.size() || text[at] == '>')
            break;
        const qsizetype nameStart = at;
        while (at < text.size() && !isSpace(text[at]) && text[at] != '=' && text[at] != '>' &&
               text[at] != '/')
            ++at;
        const QByteArray name = text.sliced(nameStart, at - nameStart).toByteArray().toLower();
        at = skipSpaces(text, at);
        QByteArray value;
        if (at < text.size() && text[at] == '=') {
            at = skipSpaces(text, at + 1);
            const char quote = at < text.size() ? text[at] : '\0';
            const bool quoted = quote == '"' || quote == '\'';
            const qsizetype valueStart = quoted ? at + 1 : at;
            at = valueStart;
            while (at < text.size() &&
                   (quoted ? text[at] != quote : !isSpace(text[at]) && text[at] != '>'))
                ++at;
            value = text.sliced(valueStart, at - valueStart).toByteArray();
            if (quoted && at < text.size())
                ++at;
        }
        if (name == "charset")
            found.charset = value.trimmed();
        else if (name == "http-equiv")
            found.httpEquiv = value.trimmed();
        else if (name == "content")
            found.content = value;
    }
    found.end = at;
    return found;
}

// The first <meta charset> or <meta http-equiv="Content-Type" content="…charset=…">
// outside comments.
QByteArray metaCharset(QByteArrayView head) {
    qsizetype at = head.indexOf('<');
    while (at >= 0) {
        if (startsWithCaseless(head, at, "<!--")) {
            const qsizetype end = head.indexOf("-->", at + 4);
            if (end < 0)
                return {};
            at = head.indexOf('<', end + 3);
            continue;
        }
        if (startsWithCaseless(head, at, "<meta") && at + 5 < head.size() &&
            (isSpace(head[at + 5]) || head[at + 5] == '/')) {
            const MetaAttributes meta = readAttributes(head, at + 5);
            if (!meta.charset.isEmpty())
                return meta.charset;
            if (meta.httpEquiv.compare("content-type", Qt::CaseInsensitive) == 0) {
                const QByteArray charset = charsetParameter(meta.content);
                if (!charset.isEmpty())
                    return charset;
            }
            at = meta.end;
        }
        at = head.indexOf('<', at + 1);
    }
    return {};
}

bool isUtf16Or32(const QByteArray& charset) {
    const std::optional<QStringConverter::Encoding> encoding =
        QStringConverter::encodingForName(charset.constData());
    return encoding && *encoding != QStringConverter::Utf8 &&
           *encoding != QStringConverter::Latin1 && *encoding != QStringConverter::System;
}

// The decoder's name for a declared charset. Pages labelled Latin-1 are read as
// windows-1252, as browsers read them: its extra characters (curly quotes, the
// euro sign) are what such pages hold in the bytes Latin-1 leaves to controls.
QByteArray decoderName(const QByteArray& charset) {
    if (QStringConverter::encodingForName(charset.constData()) == QStringConverter::Latin1)
        return "windows-1252";
    return charset;
}

} // namespace

QByteArray declaredCharset(QByteArrayView body, QByteArrayView contentType) {
    if (body.startsWith("\xEF\xBB\xBF"))
        return "UTF-8";
    if (body.startsWith("\xFF\xFE"))
        return "UTF-16LE";
    if (body.startsWith("\xFE\xFF"))
        return "UTF-16BE";
    const QByteArray header = charsetParameter(contentType);
    if (!header.isEmpty())
        return header;
    const QByteArray meta = metaCharset(body.first(qMin(body.size(), kCharsetPrescanBytes)));
    // A declaration read as ASCII cannot be true of UTF-16 or UTF-32 bytes.
    return isUtf16Or32(meta) ? QByteArray("UTF-8") : meta;
}

bool readsAsUtf8(const QByteArray& charset) {
    if (charset.isEmpty() ||
        QStringConverter::encodingForName(charset.constData()) == QStringConverter::Utf8)
        return true;
    return !QStringDecoder(decoderName(charset).constData()).isValid();
}

QString decodePage(QByteArrayView body, const QByteArray& charset) {
    if (readsAsUtf8(charset))
        return QString::fromUtf8(body);
    QStringDecoder decoder(decoderName(charset).constData());
    QString text = decoder.decode(body);
    // ICU marks bytes it cannot decode with U+001A (SUB) in many charsets.
    // When the page holds no SUB byte of its own, each one is such a mark.
    if (!body.contains('\x1A'))
        text.replace(QChar(0x1A), QChar::ReplacementCharacter);
    return text;
}

} // namespace brinka::link_metadata
