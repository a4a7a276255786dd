#pragma once

// The app's debug lines: one category per library, and a few finer ones for
// the parts of core that write the most. Their debug level is off unless the
// environment turns it on, for example
//   QT_LOGGING_RULES="brinka.*.debug=true"   every area
//   QT_LOGGING_RULES="brinka.cache.debug=true"   the preferences only
// Warnings stay on in every category. No line carries a token, a password or
// a key.

#include <QLoggingCategory>

namespace brinka {

// One per library.
Q_DECLARE_LOGGING_CATEGORY(lcCore)        // brinka.core: icons, translations, theme and language
Q_DECLARE_LOGGING_CATEGORY(lcAuth)        // brinka.auth: session checks, profile fetches
Q_DECLARE_LOGGING_CATEGORY(lcCollections) // brinka.collections: local store failures
Q_DECLARE_LOGGING_CATEGORY(lcItems)       // brinka.items: the items list and its syncs
Q_DECLARE_LOGGING_CATEGORY(lcTransfer)    // brinka.transfer: import, export, duplicates, links
Q_DECLARE_LOGGING_CATEGORY(lcCapture)     // brinka.capture: quick add and reading a page
Q_DECLARE_LOGGING_CATEGORY(lcProfile)     // brinka.profile: the profile page's actions
Q_DECLARE_LOGGING_CATEGORY(lcHome)        // brinka.home: the home page's start and refreshes
Q_DECLARE_LOGGING_CATEGORY(lcShell)       // brinka.shell: wiring the services, loading the views
Q_DECLARE_LOGGING_CATEGORY(lcCli)         // brinka.cli: the command-line tool

// Finer areas of core.
Q_DECLARE_LOGGING_CATEGORY(lcCache)      // brinka.cache: every preference read and write
Q_DECLARE_LOGGING_CATEGORY(lcConfigs)    // brinka.configs: connectivity checks
Q_DECLARE_LOGGING_CATEGORY(lcExtraction) // brinka.extraction: what a page gave
Q_DECLARE_LOGGING_CATEGORY(lcFiles)      // brinka.files: image uploads and deletions
Q_DECLARE_LOGGING_CATEGORY(lcInstance)   // brinka.instance: the single running instance
Q_DECLARE_LOGGING_CATEGORY(lcNetwork)    // brinka.network: each backend error handled
Q_DECLARE_LOGGING_CATEGORY(lcRouter)     // brinka.router: locations, guards, auth events
Q_DECLARE_LOGGING_CATEGORY(lcSync)       // brinka.sync: the mirror and the unsent changes

} // namespace brinka
