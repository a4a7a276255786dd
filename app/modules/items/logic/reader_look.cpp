/*
 * Holds the reader's choices and works out colours, face and sizes from them. The constructor
 * brings cached values into range; a setter ignores an unchanged value, and otherwise updates its
 * field and emits changed(), the one signal behind all the properties. The choices are also
 * written to the cache, but dark is kept in memory only. The colour getters all read palette(), so
 * they switch together.
 */
#include "modules/items/logic/reader_look.h"

#include "core/services/cache/cache_helper.h"

#include <algorithm>

namespace brinka {

namespace {

const QString kSerifKey = QStringLiteral("reader_serif");
const QString kTextSizeKey = QStringLiteral("reader_text_size");
const QString kLineWidthKey = QStringLiteral("reader_line_width");
const QString kSepiaKey = QStringLiteral("reader_sepia");

// Indexed by m_lineWidth, so its length has to match the range 0 to 2 that the constructor and
// setLineWidth() allow.
constexpr int kColumnWidths[] = {560, 680, 820};

// Clamps first, then rounds down to a step counted from the minimum: 17 gives 14 + 3 / 2 * 2 = 16,
// 5 gives 14 and 40 gives 28.
int onStep(int size) {
    const int clamped = std::clamp(size, ReaderLook::kMinTextSize, ReaderLook::kMaxTextSize);
    return ReaderLook::kMinTextSize +
           (clamped - ReaderLook::kMinTextSize) / ReaderLook::kTextSizeStep *
               ReaderLook::kTextSizeStep;
}

} // namespace

ReaderLook::ReaderLook(QObject* parent) : QObject(parent) {
    m_serif = CacheHelper::getBool(kSerifKey, true);
    m_textSize = onStep(int(CacheHelper::getInt(kTextSizeKey, kDefaultTextSize)));
    const qint64 width = CacheHelper::getInt(kLineWidthKey, 1);
    // A stored value out of range becomes medium, not the nearest end as in setLineWidth(). The
    // test comes before the narrowing to int, which could otherwise bring a huge number into
    // range.
    m_lineWidth = width >= 0 && width <= 2 ? int(width) : 1;
    m_sepia = CacheHelper::getBool(kSepiaKey, false);
}

void ReaderLook::setSerif(bool serif) {
    if (m_serif == serif)
        return;
    m_serif = serif;
    CacheHelper::saveData(kSerifKey, serif);
    emit changed();
}

void ReaderLook::setTextSize(int size) {
    // Compared after rounding, so asking for 19 at size 18 changes and saves nothing.
    const int next = onStep(size);
    if (m_textSize == next)
        return;
    m_textSize = next;
    CacheHelper::saveData(kTextSizeKey, next);
    emit changed();
}

void ReaderLook::setLineWidth(int width) {
    const int next = std::clamp(width, 0, 2);
    if (m_lineWidth == next)
        return;
    m_lineWidth = next;
    CacheHelper::saveData(kLineWidthKey, next);
    emit changed();
}

int ReaderLook::columnWidth() const {
    return kColumnWidths[m_lineWidth];
}

void ReaderLook::setSepia(bool sepia) {
    if (m_sepia == sepia)
        return;
    m_sepia = sepia;
    CacheHelper::saveData(kSepiaKey, sepia);
    emit changed();
}

void ReaderLook::setDark(bool dark) {
    if (m_dark == dark)
        return;
    m_dark = dark;
    emit changed();
}

const ReaderLook::Palette& ReaderLook::palette() const {
    // Text over page at least 7:1 in each (body text), links and muted
    // lines at least 4.5:1.
    static const Palette light{QColor(0xFFFFFF), QColor(0x1F2328), QColor(0x5B6370),
                               QColor(0x1A5AA8), QColor(0xA3322A), QColor(0xF2F3F5),
                               QColor(0xE1E4E8)};
    static const Palette dark{QColor(0x17191D), QColor(0xE4E6EA), QColor(0xA2A8B1),
                              QColor(0x8AB6F5), QColor(0xF0978E), QColor(0x24272D),
                              QColor(0x34383F)};
    static const Palette sepia{QColor(0xF5EDDA), QColor(0x3D2F1F), QColor(0x6E5A44),
                               QColor(0x7A3F0E), QColor(0x8E3410), QColor(0xEADFC4),
                               QColor(0xD9CBA8)};
    // Sepia wins over dark, so a change of theme does not alter the colours while it is on.
    if (m_sepia)
        return sepia;
    return m_dark ? dark : light;
}

QColor ReaderLook::pageColor() const { return palette().page; }
QColor ReaderLook::textColor() const { return palette().text; }
QColor ReaderLook::mutedColor() const { return palette().muted; }
QColor ReaderLook::linkColor() const { return palette().link; }
QColor ReaderLook::codeColor() const { return palette().code; }
QColor ReaderLook::codeBackground() const { return palette().codeBackground; }
QColor ReaderLook::ruleColor() const { return palette().rule; }

QString ReaderLook::fontFamily(bool rtl) const {
    return m_serif && !rtl ? QStringLiteral("FrauncesRegular")
                           : QStringLiteral("IBMPlexSansArabic");
}

int ReaderLook::headingSize(int level) const {
    static constexpr double kScale[] = {1.75, 1.5, 1.3, 1.15, 1.05, 1.0};
    // Adding 0.5 before the cut to int rounds to the nearest pixel: at text size 18, level 1 is
    // 31.5 and gives 32, level 3 is 23.4 and gives 23. Levels outside 1 to 6 take the nearest end.
    return int(m_textSize * kScale[std::clamp(level, 1, 6) - 1] + 0.5);
}

} // namespace brinka
