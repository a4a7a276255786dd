#pragma once

// The tests that talk to the throwaway local backend: where it runs, clients
// of their own, and devices: a signed-in client with a folder and a fresh
// local database of its own, and on an items device the whole items data
// flow over them.

#include "core/services/files_service/data/supabase_files_repo.h"
#include "core/startup/env_loader.h"
#include "core/supabase/session_store.h"
#include "core/supabase/supabase_client.h"
#include "modules/auth/data/auth_repo.h"
#include "modules/auth/data/profile_store.h"
#include "modules/collections/data/collection_model.h"
#include "modules/items/extraction/providers/link_metadata_extraction_provider.h"
#include "support/items_flow.h"
#include "support/settle_task.h"
#include "support/temp_storage.h"

#include <QCoroTask>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <functional>
#include <memory>

namespace brinka::testing {

inline const QString kPassword = QStringLiteral("secret-password");

struct BackendEnv {
    QString url;
    QString anonKey;
    QString serviceKey;
    QByteArray jwtSecret;
    // The same backend with a hosted project's refresh-token reuse grace
    // (10 s); the one above refuses a reused token at once.
    QString gracedUrl;
};

inline BackendEnv backendEnv() {
    const QString path = qEnvironmentVariable("BRINKA_TEST_BACKEND_ENV");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the test backend is not running (BRINKA_TEST_BACKEND_ENV=%s)", qPrintable(path));
    const auto values = parseEnv(QString::fromUtf8(file.readAll()));
    return {values.value(QStringLiteral("SUPABASE_URL")),
            values.value(QStringLiteral("SUPABASE_ANON_KEY")),
            values.value(QStringLiteral("SUPABASE_SERVICE_ROLE_KEY")),
            values.value(QStringLiteral("BRINKA_JWT_SECRET")).toUtf8(),
            values.value(QStringLiteral("BRINKA_TEST_GRACED_URL"))};
}

inline QString uniqueEmail(const QString& tag = QStringLiteral("user")) {
    return tag + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces).left(12) +
           QStringLiteral("@example.com");
}

// An HS256 token signed with the backend's secret.
inline QString mintJwt(const QByteArray& secret, const QJsonObject& claims) {
    const auto encode = [](const QByteArray& bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const QByteArray header = encode(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload = encode(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray signingInput = header + '.' + payload;
    const QByteArray signature =
        encode(QMessageAuthenticationCode::hash(signingInput, secret, QCryptographicHash::Sha256));
    return QString::fromLatin1(signingInput + '.' + signature);
}

// A client whose session lives in a file of its own.
struct TestClient {
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    QString sessionPath = dir->filePath(QStringLiteral("session.json"));
    std::shared_ptr<SupabaseClient> client;

    explicit TestClient(const BackendEnv& env, QString path = {}) {
        if (!path.isEmpty())
            sessionPath = std::move(path);
        client = std::make_shared<SupabaseClient>(env.url, env.anonKey,
                                                  std::make_unique<FileSessionStore>(sessionPath));
        client->setRequestTimeout(15000);
    }
};

// Signs up a new user and returns the client signed in as that user.
inline TestClient signedUpClient(const BackendEnv& env, const QString& tag = QStringLiteral("user"),
                                 const QString& email = {}) {
    TestClient test(env);
    settle(test.client->initialize());
    settle(test.client->signUp(email.isEmpty() ? uniqueEmail(tag) : email, kPassword,
                               QJsonObject{{QStringLiteral("full_name"), tag}}));
    return test;
}

// A new client signed in as a user that exists.
inline TestClient signedInClient(const BackendEnv& env, const QString& email) {
    TestClient test(env);
    settle(test.client->initialize());
    settle(test.client->signInWithPassword(email, kPassword));
    return test;
}

// One device of a signed-in user: its client, its file storage, and a
// folder with a fresh local database.
struct BackendDevice : TempDatabase {
    explicit BackendDevice(TestClient signedIn)
        : test(std::move(signedIn)), files(std::make_shared<SupabaseFileService>(test.client)) {}

    TestClient test;
    std::shared_ptr<FilesService> files;

    [[nodiscard]] QString userId() const { return test.client->currentUser()->id; }

    qint64 fileCount() { return settle(AuthRepo(test.client).fetchUserStorageUsage())->fileCount; }

    // Stores a small image in the "items" bucket and returns its path.
    QString uploadImage() {
        const QString path = filePath(QStringLiteral("thumb.png"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4"
                                          "2mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=="));
        file.close();
        return settle(files->uploadFile(path, QStringLiteral("items")));
    }
};

// The remote source of an items device, when a test needs one of its own.
using MakeItemRemote = std::function<std::shared_ptr<ItemRemoteDataSource>(
    std::shared_ptr<SupabaseClient>, std::shared_ptr<FilesService>)>;

// A device with the whole items data flow over its client and database.
// Its runs end before it goes (see ItemsFlow::finish).
struct ItemsDevice : BackendDevice, ItemsFlow<ItemRemoteDataSource> {
    explicit ItemsDevice(TestClient signedIn, const MakeItemRemote& makeRemote = {})
        : BackendDevice(std::move(signedIn)),
          ItemsFlow(makeRemote ? makeRemote(test.client, files)
                               : std::make_shared<ItemRemoteDataSource>(test.client, files),
                    database(), std::make_shared<LinkMetadataExtractionProvider>()) {}
    ~ItemsDevice() { finish(); }

    // Writes as another device does, straight to the backend: a new row,
    // and fields of a row (this device's mirror hears of them by a sync).
    ItemModel insertOnBackend(const ItemModel& item) {
        auto stored = settle(remote->insertRow(item.toJson(userId())));
        if (!stored)
            qFatal("insert failed: %s", qPrintable(stored.error().message));
        return *stored;
    }
    void patchOnBackend(const QString& id, const QJsonObject& fields) {
        const auto written = settle(remote->patchItem(id, fields, std::nullopt));
        if (!written || written->isEmpty())
            qFatal("patch of %s failed", qPrintable(id));
    }

    // The backend row as the backend has it now.
    QJsonObject backendRow(const QString& id) {
        return settle(test.client->from(QStringLiteral("items"))
                          .select(QStringLiteral("*"))
                          .eq(QStringLiteral("id"), id)
                          .single()
                          .execute())
            .toObject();
    }

    // A collection written straight to the backend, as another client would.
    CollectionModel insertCollection(const QString& name) {
        return CollectionModel::fromJson(
            settle(test.client->from(QStringLiteral("collections"))
                       .insert(QJsonObject{{QStringLiteral("user_id"), userId()},
                                           {QStringLiteral("name"), name}})
                       .select(QStringLiteral("*"))
                       .single()
                       .execute())
                .toObject());
    }

    // Rows written straight to the backend, as another client would.
    QList<ItemModel> insertRows(int count, const QString& prefix = QStringLiteral("Item")) {
        QJsonArray rows;
        for (int i = 1; i <= count; ++i)
            rows.append(QJsonObject{
                {QStringLiteral("user_id"), userId()},
                {QStringLiteral("title"), prefix + QLatin1Char(' ') + QString::number(i)},
                {QStringLiteral("url"), QStringLiteral("https://example.com/%1").arg(i)}});
        const auto inserted = settle(test.client->from(QStringLiteral("items"))
                                         .insert(rows)
                                         .select(QStringLiteral("*"))
                                         .execute());
        QList<ItemModel> items;
        for (const auto& row : inserted.toArray())
            items.append(ItemModel::fromJson(row.toObject()));
        return items;
    }
};

// A new user on a first device, registered as the current profile.
inline ItemsDevice firstDevice(const BackendEnv& env, QString* email = nullptr) {
    const QString address = uniqueEmail(QStringLiteral("items"));
    if (email)
        *email = address;
    TestClient test = signedUpClient(env, QStringLiteral("Items"), address);
    UserModel profile;
    profile.id = test.client->currentUser()->id;
    profile.email = address;
    registerProfile(profile);
    return ItemsDevice(std::move(test));
}

// The same user signed in on another device.
inline ItemsDevice secondDevice(const BackendEnv& env, const QString& email,
                                const MakeItemRemote& makeRemote = {}) {
    return ItemsDevice(signedInClient(env, email), makeRemote);
}

} // namespace brinka::testing
