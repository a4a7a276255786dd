#pragma once

#include <QObject>
#include <functional>

namespace brinka {

class AppPalette;
class ConfigsCubit;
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
    Motion* motion = nullptr;
};
UiServices& uiServices();

// The configuration state holder handed to the views; by default the
// registry's ConfigsCubit, which starts connectivity monitoring and the
// minimum-version check when first handed out. Tests give their own.
void setConfigsProvider(std::function<ConfigsCubit*()> provider);
[[nodiscard]] ConfigsCubit* qmlConfigs();

} // namespace brinka
