#pragma once

#include <QString>
#include <QStringList>
#include <algorithm>

namespace brinka::testing {

// Whether a QML engine's warning is a script error in the app's own QML: a
// TypeError or unknown name in a handler, a module or type that cannot be
// loaded, a bound component handed to something that cannot create it (Qt
// 6.4's Loader). Such a warning breaks what the user does (a button that does
// nothing, a part that never shows) though no test may have looked at it.
inline bool isScriptError(const QString& message) {
    static const QStringList kinds{QStringLiteral("TypeError:"), QStringLiteral("ReferenceError:"),
                                   QStringLiteral("SyntaxError:"), QStringLiteral("RangeError:"),
                                   QStringLiteral("is not installed"),
                                   QStringLiteral("is not a type"),
                                   QStringLiteral("Cannot assign to non-existent property"),
                                   QStringLiteral("Cannot instantiate bound component")};
    if (!message.contains(QLatin1String("qrc:/Brinka/")))
        return false;
    return std::any_of(kinds.cbegin(), kinds.cend(),
                       [&](const QString& kind) { return message.contains(kind); });
}

} // namespace brinka::testing
