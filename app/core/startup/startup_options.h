#pragma once

#include "core/startup/env_loader.h"

#include <QString>
#include <QStringList>
#include <expected>

namespace brinka {

struct StartupOptions {
    QString envPath;       // --env FILE
    QString startLocation; // a deep link: "/collection_details/42" or "brinka://…"
};

[[nodiscard]] StartupOptions parseStartupArguments(const QStringList& arguments);

// Steps 2 to 4 of start-up: loads the environment file, the preferences and
// the translations side by side, then checks the two backend keys. The error
// is the one line to print before exiting.
[[nodiscard]] std::expected<EnvFile, QString> loadStartupResources(const StartupOptions& options,
                                                                   const QString& executableDir);

} // namespace brinka
