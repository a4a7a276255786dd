/*
 * Cuts an address into scheme, fragment, query, authority and path, normalizes each piece, and
 * joins what is kept. The helpers work on plain text and know only ASCII letters and digits, so
 * other characters pass through unchanged. Where the scheme or port does not fit the expected
 * shape, the whole trimmed text comes back instead of a partly normalized one.
 */
#include "core/helpers/url_normalization.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace brinka {

namespace {

// The white space the form trims: exactly these, as the database's btrim.
bool isTrimmed(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

QString trimmed(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmed(text.at(begin)))
        ++begin;
    while (end > begin && isTrimmed(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// True for empty text as well, which lets hostAndPort accept "host:" with no port after the colon.
bool allDigits(QStringView text) {
    return std::all_of(text.begin(), text.end(), isAsciiDigit);
}

// Only A to Z change, as lower() does in the database's C locale.
QString asciiLower(QString text) {
    for (QChar& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
}

// "[…]" with no "]" inside.
bool isBracketed(QStringView text) {
    return text.size() >= 2 && text.front() == u'[' && text.indexOf(u']') == text.size() - 1;
}

// A host (bracketed, or without ":") and the digits after its ":" (perhaps
// none); nothing when the authority is not of that shape.
std::optional<std::pair<QString, QString>> hostAndPort(const QString& authority) {
    qsizetype colon = -1;
    if (authority.startsWith(u'[')) {
        // For "[::1]:8080" the colon that counts is the one right after "]", not the first one
        // inside the brackets.
        const qsizetype close = authority.indexOf(u']');
        if (close >= 0 && close + 1 < authority.size() && authority.at(close + 1) == u':')
            colon = close + 1;
    }
    // Falls back to the first colon. "[::1]" then fails the digit check on ":1]" and gives
    // nothing, as does "a:b:80", whose remainder is "b:80".
    if (colon < 0 || !allDigits(QStringView(authority).mid(colon + 1)))
        colon = authority.indexOf(u':');
    if (colon < 0 || !allDigits(QStringView(authority).mid(colon + 1)))
        return std::nullopt;
    return std::pair{authority.left(colon), authority.mid(colon + 1)};
}

} // namespace

// Step by step the backend's public.normalized_url (migration 0007), so the
// form a device sends with a new row is the one the backend would compute.
QString normalizedUrl(const QString& url) {
    const QString text = trimmed(url);
    const qsizetype colon = text.indexOf(u':');
    // Covers both no colon (-1) and a leading one (0).
    if (colon < 1 || !isAsciiLetter(text.at(0)))
        return text;
    // A colon further on is no scheme end: "example.com/a:b" stops at the "/" and is returned
    // trimmed.
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = text.at(i);
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'+' && c != u'.' && c != u'-')
            return text;
    }
    const QString scheme = asciiLower(text.left(colon));
    QString rest = text.mid(colon + 1);
    // The fragment goes before the query is looked for, so a "?" behind "#" never starts a query.
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0)
        rest.truncate(hash);
    std::optional<QString> query;
    if (const qsizetype mark = rest.indexOf(u'?'); mark >= 0) {
        query = rest.mid(mark + 1);
        rest.truncate(mark);
    }
    std::optional<QString> host;
    QString userInfo;
    QString port;
    QString path;
    if (rest.startsWith(QLatin1String("//"))) {
        QString authority = rest.mid(2);
        if (const qsizetype slash = authority.indexOf(u'/'); slash >= 0) {
            path = authority.mid(slash);
            authority.truncate(slash);
        }
        // The user part runs to the last "@".
        if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
            // Keeps the "@" and its letter case; only the host is lower-cased later.
            userInfo = authority.left(at + 1);
            authority = authority.mid(at + 1);
        }
        if (const auto split = hostAndPort(authority)) {
            host = split->first;
            const QString& digits = split->second;
            if (!digits.isEmpty()) {
                // At most five digits, so toInt cannot overflow; "000080" is refused for its
                // length although its value would fit.
                if (digits.size() > 5)
                    return text;
                const int number = digits.toInt();
                if (number > 65535)
                    return text;
                if (!((scheme == QLatin1String("http") && number == 80) ||
                      (scheme == QLatin1String("https") && number == 443)))
                    port = u':' + QString::number(number);
            }
        } else if (authority.contains(u':') && !isBracketed(authority)) {
            return text;
        } else {
            host = authority;
        }
    } else {
        path = rest;
    }
    // Takes off one slash only: "/a//" becomes "/a/", and a bare "/" becomes empty.
    if (path.endsWith(u'/'))
        path.chop(1);
    QStringList kept;
    if (query && !query->isEmpty()) {
        for (const QString& parameter : query->split(u'&')) {
            // Only the name is lower-cased for the comparison: "UTM_Source=x" is dropped, "Ref=A"
            // stays as written. Empty parts go too, so "a=1&&b=2" gives "a=1&b=2".
            const QString name = asciiLower(parameter.section(u'=', 0, 0));
            if (parameter.isEmpty() || name.startsWith(QLatin1String("utm_")) ||
                name == QLatin1String("fbclid") || name == QLatin1String("gclid") ||
                name == QLatin1String("mc_cid") || name == QLatin1String("mc_eid"))
                continue;
            kept.append(parameter);
        }
    }
    QString normalized = scheme + u':';
    if (host)
        normalized += QLatin1String("//") + userInfo + asciiLower(*host) + port;
    normalized += path;
    if (!kept.isEmpty())
        normalized += u'?' + kept.join(u'&');
    return normalized;
}

} // namespace brinka
