#pragma once

#include <QObject>
#include <functional>

class QQmlEngine;

namespace brinka {

class AppPalette;
class AuthForms;
class LanguageManager;
class Motion;
class ThemeCubit;
class Translations;
class UiKit;

// The process-wide objects the views reach as singletons of "Brinka.Core".
// Created on first use (the preferences must be open by then).
struct UiServices {
    ThemeCubit* theme = nullptr;
    AppPalette* palette = nullptr;
    LanguageManager* language = nullptr;
    Translations* translations = nullptr;
    UiKit* kit = nullptr;
    AuthForms* authForms = nullptr;
    Motion* motion = nullptr;
};
UiServices& uiServices();

// The configuration state holder handed to the views; by default the
// registry's ConfigsCubit, which starts connectivity monitoring and the
// minimum-version check when first handed out. Tests give their own.
void setConfigsProvider(std::function<QObject*()> provider);

// Registers the C++ types and singletons of "Brinka.Core" (once).
void registerQmlTypes();
// Import path, icon provider and the on-disk image cache for one engine.
void setupQmlEngine(QQmlEngine& engine);

} // namespace brinka
