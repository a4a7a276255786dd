#include "core/logging/log_categories.h"

namespace brinka {

// QtInfoMsg: debug lines are off unless a logging rule turns them on.
Q_LOGGING_CATEGORY(lcAuth, "brinka.auth", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCache, "brinka.cache", QtInfoMsg)
Q_LOGGING_CATEGORY(lcCollections, "brinka.collections", QtInfoMsg)
Q_LOGGING_CATEGORY(lcConfigs, "brinka.configs", QtInfoMsg)
Q_LOGGING_CATEGORY(lcExtraction, "brinka.extraction", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFiles, "brinka.files", QtInfoMsg)
Q_LOGGING_CATEGORY(lcItems, "brinka.items", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNetwork, "brinka.network", QtInfoMsg)
Q_LOGGING_CATEGORY(lcProfile, "brinka.profile", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRouter, "brinka.router", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSync, "brinka.sync", QtInfoMsg)

} // namespace brinka
