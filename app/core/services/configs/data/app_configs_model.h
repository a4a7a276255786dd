#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace brinka {

// The minimum app versions per platform, from the "configs" object of the
// published configuration row.
struct AppConfigsModel {
    std::optional<QString> minVersionAndroid;
    std::optional<QString> minVersionIOS;
    std::optional<QString> macosMinV;
    std::optional<QString> windowsMinV;
    std::optional<QString> linuxMinV;

    // `row` is the whole table row; its "configs" object is read. A value
    // that is not text throws JsonFormatError.
    static AppConfigsModel fromJson(const QJsonObject& row);
    [[nodiscard]] QString toString() const;
    bool operator==(const AppConfigsModel&) const = default;
};

// True when `running` is below `minimum`: parts compared as integers from the
// left, the first that differs decides, missing or non-numeric parts count 0.
[[nodiscard]] bool isVersionBelow(const QString& running, const QString& minimum);

} // namespace brinka
