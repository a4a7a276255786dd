#pragma once

#include <QStringList>

namespace brinka {

// Registers the bundled font files and the family names the views use
// ("FrauncesRegular", "IBMPlexSansArabic", "CormorantGaramond", "Palestine").
// Returns the files that could not be loaded.
QStringList loadAppFonts(const QString& folder = QStringLiteral(":/Brinka/App/assets/fonts"));

} // namespace brinka
