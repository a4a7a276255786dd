#include "core/logging/log_categories.h"

namespace brinka {

// QtInfoMsg: debug lines are off unless a logging rule turns them on.
Q_LOGGING_CATEGORY(lcCore, "brinka.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAuth, "brinka.auth", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCollections, "brinka.collections", QtInfoMsg)
Q_LOGGING_CATEGORY(lcItems, "brinka.items", QtInfoMsg)
Q_LOGGING_CATEGORY(lcTransfer, "brinka.transfer", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCapture, "brinka.capture", QtInfoMsg)
Q_LOGGING_CATEGORY(lcProfile, "brinka.profile", QtInfoMsg)
Q_LOGGING_CATEGORY(lcHome, "brinka.home", QtInfoMsg)
Q_LOGGING_CATEGORY(lcShell, "brinka.shell", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCli, "brinka.cli", QtInfoMsg)

Q_LOGGING_CATEGORY(lcCache, "brinka.cache", QtInfoMsg)
Q_LOGGING_CATEGORY(lcConfigs, "brinka.configs", QtInfoMsg)
Q_LOGGING_CATEGORY(lcExtraction, "brinka.extraction", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFiles, "brinka.files", QtInfoMsg)
Q_LOGGING_CATEGORY(lcInstance, "brinka.instance", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNetwork, "brinka.network", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRouter, "brinka.router", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSync, "brinka.sync", QtInfoMsg)

} // namespace brinka
