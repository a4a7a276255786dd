#include "core/helpers/text_folding.h"

#include <QChar>
#include <QList>

namespace brinka {

namespace {

constexpr char32_t kTatweel = 0x0640;

bool isArabicDiacritic(char32_t c) {
    return (c >= 0x064B && c <= 0x065F) || c == 0x0670;
}

// Arabic letters written in more than one way, as the search writes them.
// (NFKD already takes the hamza and madda off أ إ آ ؤ ئ; they stay here for
// a text that reaches this table another way.)
char32_t arabicBaseLetter(char32_t c) {
    switch (c) {
    case 0x0622:       // آ
    case 0x0623:       // أ
    case 0x0625:       // إ
    case 0x0671:       // ٱ
        return 0x0627; // ا
    case 0x0649:       // ى
    case 0x0626:       // ئ
        return 0x064A; // ي
    case 0x0629:       // ة
        return 0x0647; // ه
    case 0x0624:       // ؤ
        return 0x0648; // و
    default:
        return c;
    }
}

bool isMark(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

} // namespace

bool isWordCharacter(char32_t c) {
    if (c < 0x80)
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return c == kTatweel || QChar::isLetterOrNumber(c) || isMark(c);
}

QString foldText(QStringView text) {
    // Plain ASCII (most addresses and English words) only needs its case.
    bool ascii = true;
    for (QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return text.toString().toLower();
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    for (const char32_t c : decomposed.toUcs4()) {
        if (c == kTatweel || isArabicDiacritic(c) || isMark(c))
            continue;
        const char32_t base = QChar::toCaseFolded(arabicBaseLetter(c));
        if (QChar::requiresSurrogates(base)) {
            folded.append(QChar(QChar::highSurrogate(base)));
            folded.append(QChar(QChar::lowSurrogate(base)));
        } else {
            folded.append(QChar(base));
        }
    }
    return folded;
}

} // namespace brinka
