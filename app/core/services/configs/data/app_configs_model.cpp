/*
 * Turns a configuration row into optional minimum versions and decides whether a running version
 * falls below one of them. Parsing and comparing share no state: the texts are kept as they came,
 * and only isVersionBelow() reads them as numbers.
 */
#include "core/services/configs/data/app_configs_model.h"

#include "core/helpers/json_read.h"

#include <QStringList>

namespace brinka {

AppConfigsModel AppConfigsModel::fromJson(const QJsonObject& row) {
    AppConfigsModel model;
    const auto configs = json::optObject(row, QStringLiteral("configs"));
    // Without the object every minimum stays absent, which is a normal result and no error.
    if (!configs)
        return model;
    model.minVersionAndroid = json::optString(*configs, QStringLiteral("android_min_v"));
    model.minVersionIOS = json::optString(*configs, QStringLiteral("ios_min_v"));
    model.macosMinV = json::optString(*configs, QStringLiteral("macos_min_v"));
    model.windowsMinV = json::optString(*configs, QStringLiteral("windows_min_v"));
    model.linuxMinV = json::optString(*configs, QStringLiteral("linux_min_v"));
    return model;
}

QString AppConfigsModel::toString() const {
    const auto show = [](const std::optional<QString>& v) {
        return v.value_or(QStringLiteral("null"));
    };
    return QStringLiteral("minVersionAndroid: ") + show(minVersionAndroid) +
           QStringLiteral(", minVersionIOS: ") + show(minVersionIOS) +
           QStringLiteral(", macosMinV: ") + show(macosMinV) + QStringLiteral(", windowsMinV: ") +
           show(windowsMinV) + QStringLiteral(", linuxMinV: ") + show(linuxMinV);
}

bool isVersionBelow(const QString& running, const QString& minimum) {
    const auto toParts = [](const QString& text) {
        QList<qint64> parts;
        for (const auto& part : text.trimmed().split(QLatin1Char('.'))) {
            bool ok = false;
            const qint64 n = part.toLongLong(&ok);
            // Keeps a place for unreadable parts so that later ones stay aligned: "1.x.3" gives 1,
            // 0, 3, and an empty text gives a single 0.
            parts.append(ok ? n : 0);
        }
        return parts;
    };
    const auto have = toParts(running);
    const auto need = toParts(minimum);
    const auto count = std::max(have.size(), need.size());
    // Comparing numbers puts "1.9" below "1.10" (9 < 10), while "1.2" and "1.2.0" run through as
    // equal and give false.
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 a = i < have.size() ? have[i] : 0;
        const qint64 b = i < need.size() ? need[i] : 0;
        if (a != b)
            return a < b;
    }
    return false;
}

} // namespace brinka
