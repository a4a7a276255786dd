#include "core/ui/qml_registration.h"

#include "core/di/service_registry.h"
#include "core/networking/state_handler.h"
#include "core/router/app_router.h"
#include "core/services/configs/logic/configs_cubit.h"
#include "core/services/files_service/data/file_value.h"
#include "core/services/files_service/ui/image_upload_controller.h"
#include "core/theme/app_fonts.h"
#include "core/theme/colors/app_color_scheme.h"
#include "core/theme/lang_manager.h"
#include "core/theme/motion.h"
#include "core/theme/theme_manager.h"
#include "core/theme/translations.h"
#include "core/ui/icon_image_provider.h"
#include "core/ui/image_cache.h"
#include "modules/items/logic/bookmark_transfer_controller.h"
#include "core/ui/qml_enums.h"
#include "core/ui/ui_kit.h"
#include "modules/auth/logic/auth_cubit.h"
#include "modules/auth/view/auth_form_validation.h"
#include "modules/collections/logic/collection_children_model.h"
#include "modules/collections/logic/collection_cubit.h"
#include "modules/collections/logic/collection_forms.h"
#include "modules/collections/logic/emoji_catalog.h"
#include "modules/collections/logic/nested_collections_controller.h"
#include "modules/collections/view/outside_tap_watcher.h"
#include "modules/home/logic/home_logic.h"
#include "modules/items/logic/item_form.h"
#include "modules/items/logic/item_selection.h"
#include "modules/items/logic/items_cubit.h"
#include "modules/profile_settings/logic/profile_info.h"
#include "modules/profile_settings/logic/profile_settings_cubit.h"

#include <QDebug>
#include <QQmlEngine>
#include <QtQml>
#include <memory>

namespace brinka {

namespace {
constexpr const char* uri = "Brinka.Core";

std::function<QObject*()>& configsProvider() {
    static std::function<QObject*()> provider = []() -> QObject* {
        static std::shared_ptr<ConfigsCubit> configs;
        if (!configs) {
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

// The registry's shared instance, or null while the registry has none.
template <class T> QObject* fromRegistry() {
    if (!sl().isRegistered<T>())
        return nullptr;
    return sl().getShared<T>().get();
}

template <class T> void registerInstance(const char* name, std::function<QObject*()> get) {
    qmlRegisterSingletonType<T>(
        uri, 1, 0, name, [get = std::move(get)](QQmlEngine*, QJSEngine*) -> QObject* {
            QObject* object = get();
            if (object)
                QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
            return object;
        });
}
} // namespace

UiServices& uiServices() {
    static UiServices services = [] {
        UiServices s;
        s.theme = new ThemeCubit();
        s.palette = new AppPalette();
        s.palette->setDark(s.theme->isDark(), false);
        QObject::connect(
            s.theme, &ThemeCubit::isDarkChanged, s.palette,
            [theme = s.theme, palette = s.palette] { palette->setDark(theme->isDark()); });
        s.language = new LanguageManager(LanguageManager::getAppLang());
        s.translations = new Translations();
        for (const auto& problem : s.translations->loadFolder(Translations::defaultFolder()))
            qWarning().noquote() << QStringLiteral("translations: ") + problem;
        s.kit = new UiKit();
        s.authForms = new AuthForms();
        s.motion = new Motion();
        return s;
    }();
    return services;
}

void setConfigsProvider(std::function<QObject*()> provider) {
    configsProvider() = std::move(provider);
}

void registerQmlTypes() {
    static bool done = false;
    if (done)
        return;
    done = true;
    registerInstance<AppRouter>("AppRouter", [] { return &AppRouter::instance(); });
    registerInstance<ThemeCubit>("ThemeCubit", [] { return uiServices().theme; });
    registerInstance<AppPalette>("AppColors", [] { return uiServices().palette; });
    registerInstance<LanguageManager>("LanguageManager", [] { return uiServices().language; });
    registerInstance<Translations>("Translations", [] { return uiServices().translations; });
    registerInstance<UiKit>("UiKit", [] { return uiServices().kit; });
    registerInstance<AuthForms>("AuthForms", [] { return uiServices().authForms; });
    registerInstance<Motion>("Motion", [] { return uiServices().motion; });
    registerInstance<ConfigsCubit>("Configs", [] { return configsProvider()(); });

    const QString enumeration = QStringLiteral("an enumeration");
    qmlRegisterUncreatableType<UiStatusValues>(uri, 1, 0, "UiStatus", enumeration);
    qmlRegisterUncreatableType<DialogTypeValues>(uri, 1, 0, "DialogType", enumeration);
    qmlRegisterUncreatableType<ToastTypeValues>(uri, 1, 0, "ToastType", enumeration);
    qmlRegisterUncreatableType<ThemeModeValues>(uri, 1, 0, "ThemeMode", enumeration);
    qmlRegisterUncreatableType<ItemCategoryValues>(uri, 1, 0, "ItemCategory", enumeration);
    qmlRegisterUncreatableType<AuthCubit>(uri, 1, 0, "AuthCubit",
                                          QStringLiteral("provided by the sign-in shell"));

    // The library: the registry's state holders, the view state of a
    // collection list and the children of one expanded tree row.
    registerInstance<ItemsCubit>("Items", [] { return fromRegistry<ItemsCubit>(); });
    registerInstance<CollectionCubit>("Collections",
                                      [] { return fromRegistry<CollectionCubit>(); });
    qmlRegisterUncreatableType<ItemsListModel>(uri, 1, 0, "ItemsListModel",
                                               QStringLiteral("provided by Items"));
    qmlRegisterUncreatableType<CollectionListModel>(uri, 1, 0, "CollectionListModel",
                                                    QStringLiteral("provided by Collections"));
    qmlRegisterType<NestedCollectionsController>(uri, 1, 0, "NestedCollectionsController");
    qmlRegisterType<CollectionChildrenModel>(uri, 1, 0, "CollectionChildrenModel");
    qmlRegisterType<HomeLogic>(uri, 1, 0, "HomeLogic");
    qmlRegisterType<ItemSelection>(uri, 1, 0, "ItemSelection");
    qmlRegisterType<BookmarkTransferController>(uri, 1, 0, "BookmarkTransferController");

    // The collection views: the form rules, the emoji table with the recent
    // picks, and the watch for a tap outside an inline field.
    registerInstance<CollectionForms>("CollectionForms", [] {
        static auto* forms = new CollectionForms();
        return forms;
    });
    registerInstance<EmojiCatalog>("EmojiCatalog", [] {
        static auto* catalog = new EmojiCatalog();
        return catalog;
    });
    qmlRegisterType<OutsideTapWatcher>(uri, 1, 0, "OutsideTapWatcher");

    // Link capture and the account: the item form's rules, the image upload,
    // the signed-in user, and the profile section's state holder.
    static ItemFormRules itemForms;
    registerInstance<ItemFormRules>("ItemForms", [] { return &itemForms; });
    qmlRegisterUncreatableType<FileStatusValues>(uri, 1, 0, "FileStatus", enumeration);
    qmlRegisterType<ImageUploadController>(uri, 1, 0, "ImageUploadController");
    qmlRegisterType<ProfileInfo>(uri, 1, 0, "ProfileInfo");
    qmlRegisterType<ProfileSettingsCubit>(uri, 1, 0, "ProfileSettingsCubit");
}

void setupQmlEngine(QQmlEngine& engine) {
    static bool fontsLoaded = false;
    if (!fontsLoaded) {
        fontsLoaded = true;
        for (const auto& file : loadAppFonts())
            qWarning().noquote() << QStringLiteral("font not loaded: ") + file;
    }
    registerQmlTypes();
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.addImageProvider(QStringLiteral("icon"), new IconImageProvider());
    static ImageCacheFactory imageCache;
    engine.setNetworkAccessManagerFactory(&imageCache);
}

} // namespace brinka
