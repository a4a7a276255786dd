/*
 * Builds the objects shared by the views on first use and hands out the configuration state holder
 * through a replaceable provider. The theme drives the palette: its brightness is copied once at
 * the start and again at each isDarkChanged.
 */
#include "core/ui/qml_registration.h"

#include "core/logging/log_categories.h"

#include "core/di/service_registry.h"
#include "core/services/configs/logic/configs_cubit.h"
#include "core/theme/colors/app_color_scheme.h"
#include "core/theme/lang_manager.h"
#include "core/theme/motion.h"
#include "core/theme/theme_manager.h"
#include "core/theme/translations.h"
#include "core/ui/ui_kit.h"

#include <memory>

namespace brinka {

namespace {
std::function<ConfigsCubit*()>& configsProvider() {
    static std::function<ConfigsCubit*()> provider = []() -> ConfigsCubit* {
        static std::shared_ptr<ConfigsCubit> configs;
        if (!configs) {
            // Returning here leaves the static pointer empty, so a later call tries again once the
            // type is registered. After that the pointer keeps the object alive and the two start
            // calls are not repeated.
            if (!sl().isRegistered<ConfigsCubit>())
                return nullptr;
            configs = sl().getShared<ConfigsCubit>();
            configs->monitoringInternetState();
            configs->getAppConfigs();
        }
        return configs.get();
    };
    return provider;
}
} // namespace

UiServices& uiServices() {
    static UiServices services = [] {
        UiServices s;
        s.theme = new ThemeCubit();
        s.palette = new AppPalette();
        s.palette->setDark(s.theme->isDark(), false);
        // The lambda copies the two pointers, because `s` is local to the initialiser and gone
        // when the signal arrives.
        QObject::connect(
            s.theme, &ThemeCubit::isDarkChanged, s.palette,
            [theme = s.theme, palette = s.palette] { palette->setDark(theme->isDark()); });
        s.language = new LanguageManager(LanguageManager::getAppLang());
        s.translations = new Translations();
        for (const auto& problem : s.translations->loadFolder(Translations::defaultFolder()))
            qCWarning(lcCore).noquote() << QStringLiteral("translations: ") + problem;
        s.kit = new UiKit();
        s.motion = new Motion();
        return s;
    }();
    return services;
}

void setConfigsProvider(std::function<ConfigsCubit*()> provider) {
    configsProvider() = std::move(provider);
}

ConfigsCubit* qmlConfigs() {
    return configsProvider()();
}

} // namespace brinka
