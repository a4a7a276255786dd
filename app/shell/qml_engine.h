#pragma once

class QQmlEngine;

namespace brinka {

// Makes every QML module of the app importable in the engine and gives it
// the icon provider and the on-disk image cache.
void setupQmlEngine(QQmlEngine& engine);

} // namespace brinka
