/*
 * Exposes the choice of which readable copies to keep as an index for QML. The object holds no
 * value of its own: reads go to the cache, and writes go through the items' repository when one is
 * registered, otherwise straight to the cache.
 */
#include "modules/items/logic/copies_setting.h"

#include "core/di/service_registry.h"
#include "core/services/cache/cache_helper.h"
#include "core/ui/qml_singleton.h"
#include "modules/items/data/mirrored_item_content_repository.h"

namespace brinka {

// Created on first use and never deleted, so references to it stay valid until the process ends.
CopiesSetting& CopiesSetting::instance() {
    static auto* setting = new CopiesSetting();
    return *setting;
}

CopiesSetting* CopiesSetting::create(QQmlEngine*, QJSEngine*) {
    return cppOwnedSingleton(&instance());
}

// Must stay the inverse of keptAt: setKept compares an index with the result of this mapping.
int CopiesSetting::indexOf(CopiesKept kept) {
    switch (kept) {
    case CopiesKept::All:
        return 0;
    case CopiesKept::NewestAndPinned:
        return 1;
    case CopiesKept::None:
        return 2;
    }
    return 0;
}

std::optional<CopiesKept> CopiesSetting::keptAt(int index) {
    switch (index) {
    case 0:
        return CopiesKept::All;
    case 1:
        return CopiesKept::NewestAndPinned;
    case 2:
        return CopiesKept::None;
    default:
        return std::nullopt;
    }
}

int CopiesSetting::kept() const {
    // Before the cache is ready the answer is 0, the index of All.
    if (!CacheHelper::isInitialized())
        return 0;
    return indexOf(MirroredItemContentRepository::keptFrom(CacheHelper::getString(prefs::copiesKept)));
}

void CopiesSetting::setKept(int index) {
    const auto next = keptAt(index);
    // Choosing the current index again stores nothing and emits nothing.
    if (!next || index == kept())
        return;
    // The repository prunes the mirror; without one (no account yet) the
    // setting alone is stored and holds from the next start.
    if (sl().isRegistered<MirroredItemContentRepository>())
        sl().get<MirroredItemContentRepository>().setCopiesKept(*next);
    else
        CacheHelper::saveData(prefs::copiesKept, MirroredItemContentRepository::keptName(*next));
    // Comes after the store, because listeners read kept() again, and that reads the cache.
    emit keptChanged();
}

} // namespace brinka
