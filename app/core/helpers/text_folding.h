#pragma once

#include <QString>
#include <QStringView>

namespace brinka {

// A text as the searches compare it: Latin letters without their accents
// (compatibility-decomposed, marks dropped) and without case; Arabic
// without its diacritics (harakat, the dagger alif) and tatweel, and with
// the letter variants written one way (أ إ آ ٱ as ا, ى as ي, ة as ه, ؤ as
// و, ئ as ي). The index over the readable copies and every query over it
// fold through this one function, so "مدرسة" finds "مَدْرَسَة" and
// "cafe" finds "café".
[[nodiscard]] QString foldText(QStringView text);

// Whether a character belongs to a word for the search (a letter, a digit,
// a combining mark or the tatweel inside a word); anything else separates
// words.
[[nodiscard]] bool isWordCharacter(char32_t c);

} // namespace brinka
