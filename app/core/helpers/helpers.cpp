#include "core/helpers/helpers.h"

#include "core/services/files_service/data/waiting_uploads.h"
#include "core/startup/env_loader.h"

#include <QLocale>
#include <QRegularExpression>
#include <array>
#include <utility>

namespace brinka {

QString Helpers::getFileUrlFromSupabase(const QString& bucket, const QString& path) {
    // A value with a scheme is an address. The account's rows come from
    // elsewhere (another device, an import): only the web's addresses are
    // loaded, and of local files only the images this device keeps until
    // they are stored; any other address (a file anywhere on this disk,
    // qrc:, data:, javascript:) shows as no image.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    if (const auto match = scheme.match(path); match.hasMatch()) {
        const QString name = match.captured(1).toLower();
        if (name == QLatin1String("http") || name == QLatin1String("https"))
            return path;
        if (name == QLatin1String("file") && waiting_uploads::isWaiting(path))
            return path;
        return {};
    }
    return AppEnv::supabaseUrl() + QStringLiteral("/storage/v1/object/public/") + bucket +
           QLatin1Char('/') + path + QStringLiteral("?quality=75");
}

Qt::LayoutDirection Helpers::getTextDirection(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i == text.size())
        return Qt::LeftToRight;
    static constexpr std::array<std::pair<char16_t, char16_t>, 8> rtlRanges{{
        {0x0590, 0x05FF},
        {0x0600, 0x06FF},
        {0x0700, 0x074F},
        {0x0750, 0x077F},
        {0x0780, 0x07BF},
        {0x08A0, 0x08FF},
        {0xFB50, 0xFDFF},
        {0xFE70, 0xFEFF},
    }};
    const char16_t unit = text.at(i).unicode();
    for (const auto& [low, high] : rtlRanges) {
        if (unit >= low && unit <= high)
            return Qt::RightToLeft;
    }
    return Qt::LeftToRight;
}

QString Helpers::getFontFamilyForText(const QString& text) {
    return getTextDirection(text) == Qt::RightToLeft ? QStringLiteral("IBMPlexSansArabic")
                                                     : QStringLiteral("FrauncesRegular");
}

QString Helpers::toddMMMyy(const QDateTime& date, const QLocale& locale) {
    return locale.toString(date, QStringLiteral("dd MMM yyyy"));
}

QString Helpers::dateAtTime(const QDateTime& date, const QLocale& locale, const QString& pattern) {
    // One pass over the pattern, so a "{}" inside the date is left alone.
    const QStringList parts = pattern.split(QStringLiteral("{}"));
    const QStringList values{toddMMMyy(date, locale),
                             locale.toString(date.time(), QLocale::ShortFormat)};
    if (parts.size() != 3)
        return values.join(u' ');
    return parts[0] + values[0] + parts[1] + values[1] + parts[2];
}

QString Helpers::highlightMatches(const QString& text, const QString& query, const QColor& color) {
    const QString needle = query.trimmed();
    if (needle.isEmpty())
        return text.toHtmlEscaped();
    const QString open = QStringLiteral("<b><font color=\"%1\">").arg(color.name());
    const QString close = QStringLiteral("</font></b>");
    QString out;
    qsizetype from = 0;
    while (true) {
        const qsizetype at = text.indexOf(needle, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        out += text.mid(from, at - from).toHtmlEscaped() + open +
               text.mid(at, needle.size()).toHtmlEscaped() + close;
        from = at + needle.size();
    }
    return out + text.mid(from).toHtmlEscaped();
}

QString Helpers::markSnippet(const QString& snippet, const QColor& color) {
    const QString open = QStringLiteral("<b><font color=\"%1\">").arg(color.name());
    const QString close = QStringLiteral("</font></b>");
    QString out;
    QString run;
    bool marked = false;
    const auto flush = [&] {
        out += run.toHtmlEscaped();
        run.clear();
    };
    for (const QChar c : snippet) {
        // The marks as the search writes them (see kSnippetMarkStart).
        if (c.unicode() == 0x02 && !marked) {
            flush();
            out += open;
            marked = true;
        } else if (c.unicode() == 0x03 && marked) {
            flush();
            out += close;
            marked = false;
        } else if (c.isSpace() || c.category() == QChar::Other_Control) {
            run += u' ';
        } else {
            run += c;
        }
    }
    flush();
    if (marked)
        out += close;
    return out;
}

bool AppRegex::isEmailValid(const QString& text) {
    // The whole text must match: PCRE's "$" also matches before a final line
    // break, so the pattern is anchored at the very end as well.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("^.+@[a-zA-Z]+\\.{1}[a-zA-Z]+(\\.{0,1}[a-zA-Z]+)$")));
    return pattern.match(text).hasMatch();
}

} // namespace brinka
