#pragma once

// What a device in a process of its own (the children the tests kill
// halfway) starts with: its preferences, session and mirror in DATA_DIR, and
// the user signed in against the test backend.

#include "core/database/app_database.h"
#include "core/services/cache/cache_helper.h"
#include "core/services/sync/local_mirror_guard.h"
#include "core/startup/env_loader.h"
#include "core/supabase/session_store.h"
#include "core/supabase/supabase_client.h"
#include "modules/auth/data/profile_store.h"
#include "shell/mirror_schema.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <memory>
#include <stdexcept>

namespace brinka::testing {

struct ChildDevice {
    std::shared_ptr<SupabaseClient> client;
    std::shared_ptr<AppDatabase> database;
};

// Throws std::runtime_error when the test backend is not running.
inline QCoro::Task<ChildDevice> startChildDevice(QString dataDir, QString email, QString password) {
    QFile envFile(qEnvironmentVariable("BRINKA_TEST_BACKEND_ENV"));
    if (!envFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("no backend");
    const auto env = parseEnv(QString::fromUtf8(envFile.readAll()));
    CacheHelper::initAt(QDir(dataDir).filePath(QStringLiteral("preferences.json")));
    ChildDevice device;
    device.client = std::make_shared<SupabaseClient>(
        env.value(QStringLiteral("SUPABASE_URL")), env.value(QStringLiteral("SUPABASE_ANON_KEY")),
        std::make_unique<FileSessionStore>(QDir(dataDir).filePath(QStringLiteral("session.json"))));
    co_await device.client->initialize();
    const auto signedIn = co_await device.client->signInWithPassword(email, password);
    UserModel profile;
    profile.id = signedIn.user->id;
    registerProfile(profile);
    device.database = std::make_shared<AppDatabase>(
        QDir(dataDir).filePath(QStringLiteral("brinka.sqlite")), mirrorSchema());
    co_await LocalMirrorGuard::openMirror(device.database);
    co_return device;
}

} // namespace brinka::testing
