#pragma once

class QQmlEngine;

namespace brinka {

// Which of the bundled fonts the first engine registers: all of them, or
// the text faces only, the display faces of the onboarding page then coming
// with loadDisplayFontsWhenShown().
enum class AppFonts { All, TextFaces };

// Makes every QML module of the app importable in the engine and gives it
// the icon provider and the on-disk image cache.
void setupQmlEngine(QQmlEngine& engine, AppFonts fonts = AppFonts::All);
// Registers the onboarding page's display faces as soon as the router's
// stack holds that page (the stack changes before the page is made).
void loadDisplayFontsWhenShown();

} // namespace brinka
