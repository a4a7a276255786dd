#pragma once

#include <QStringList>

namespace brinka {

inline const QString kAppFontsFolder = QStringLiteral(":/Brinka/App/assets/fonts");

// Registers the bundled text faces (Fraunces, IBM Plex Sans Arabic: every
// page's text and the items' titles in either language) and the family
// names the views use ("FrauncesRegular", "IBMPlexSansArabic",
// "CormorantGaramond", "Palestine"). Returns the files that could not be
// loaded.
QStringList loadAppFonts(const QString& folder = kAppFontsFolder);
// Registers the display faces only the onboarding page shows (Cormorant
// Garamond, Lalezar for "Palestine"), once; later calls return nothing.
QStringList loadDisplayFonts(const QString& folder = kAppFontsFolder);

} // namespace brinka
