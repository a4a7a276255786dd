/*
 * Builds the full items stack for tests that talk to a real local backend, and gives them ways to
 * read and change either side. Each device keeps its SQLite file in its own temporary directory,
 * so two devices of one user meet only through the backend. The helpers wait for their tasks with
 * settle and return finished values. Call firstDevice before secondDevice: it creates the account
 * and hands out the address that the second sign-in needs.
 */
#pragma once

// One device of a user against the local backend: its backend client, a
// local database of its own and the whole items data flow over them.

#include "core/database/app_database.h"
#include "core/services/files_service/data/supabase_files_repo.h"
#include "integration/test_backend.h"
#include "modules/auth/data/auth_repo.h"
#include "modules/auth/data/profile_store.h"
#include "modules/items/data/item_repository.h"
#include "modules/items/logic/items_cubit.h"
#include "modules/items/logic/items_sync.h"

#include <QJsonArray>

namespace brinka::testing {

struct ItemsDevice {
    TestClient test;
    // Declared before the objects that use the database, so it is destroyed after them and the
    // directory is removed last. The pointer lets a device be moved while its directory keeps its
    // path.
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    std::shared_ptr<FilesService> files;
    std::shared_ptr<ItemRemoteDataSource> remote;
    std::shared_ptr<ItemLocalDataSource> local;
    std::shared_ptr<ItemRepository> repository;
    std::shared_ptr<ItemsSync> sync;
    std::unique_ptr<ItemsCubit> cubit;

    explicit ItemsDevice(TestClient client) : test(std::move(client)) {
        // The layers are built bottom up, because each takes the shared pointer of the one before
        // it. The body reads test.client, as the parameter has already been moved from.
        files = std::make_shared<SupabaseFileService>(test.client);
        remote = std::make_shared<ItemRemoteDataSource>(test.client, files);
        local = std::make_shared<ItemLocalDataSource>(
            std::make_shared<AppDatabase>(dir->filePath(QStringLiteral("brinka.sqlite"))));
        repository = std::make_shared<ItemRepository>(remote, local);
        sync = std::make_shared<ItemsSync>(repository);
        // The cubit and the sync share one repository, and so one local database.
        cubit = std::make_unique<ItemsCubit>(repository, sync);
    }

    [[nodiscard]] QString userId() const { return test.client->currentUser()->id; }

    // Reads this device's database only, so backend rows appear here once a sync has brought them.
    QList<ItemModel> localItems(std::optional<ItemsFilterModel> filter = std::nullopt) {
        return settle(local->getItems(std::move(filter)));
    }

    // The backend row as the backend has it now.
    QJsonObject backendRow(const QString& id) {
        // single() asks for exactly one row, which makes the answer an object instead of an array.
        return settle(test.client->from(QStringLiteral("items"))
                          .select(QStringLiteral("*"))
                          .eq(QStringLiteral("id"), id)
                          .single()
                          .execute())
            .toObject();
    }

    qint64 fileCount() { return settle(AuthRepo(test.client).fetchUserStorageUsage())->fileCount; }

    // Stores a small image in the "items" bucket and returns its path.
    QString uploadImage() {
        const QString path = dir->filePath(QStringLiteral("thumb.png"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4"
                                          "2mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg=="));
        // Closing flushes the bytes to disk before the upload reads the file by its path.
        file.close();
        return settle(files->uploadFile(path, QStringLiteral("items")));
    }

    // Rows written straight to the backend, as another client would.
    QList<ItemModel> insertRows(int count, const QString& prefix = QStringLiteral("Item")) {
        // Numbering starts at 1: a count of 2 gives "Item 1" and "Item 2" with addresses ending in
        // /1 and /2. A second call with the same prefix repeats both titles and addresses.
        QJsonArray rows;
        for (int i = 1; i <= count; ++i)
            rows.append(QJsonObject{
                {QStringLiteral("user_id"), userId()},
                {QStringLiteral("title"), prefix + QLatin1Char(' ') + QString::number(i)},
                {QStringLiteral("url"), QStringLiteral("https://example.com/%1").arg(i)}});
        // select() after insert returns the stored rows, so the models carry the ids the backend
        // gave them. The local database is not touched.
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
    TestClient test(env);
    settle(test.client->initialize());
    // A fresh address per call keeps repeated runs on one backend from colliding.
    const QString address = uniqueEmail(QStringLiteral("items"));
    settle(
        test.client->signUp(address, QStringLiteral("secret-password"),
                            QJsonObject{{QStringLiteral("full_name"), QStringLiteral("Items")}}));
    if (email)
        *email = address;
    UserModel profile;
    profile.id = test.client->currentUser()->id;
    profile.email = address;
    registerProfile(profile);
    return ItemsDevice(std::move(test));
}

// The same user signed in on another device.
inline ItemsDevice secondDevice(const BackendEnv& env, const QString& email) {
    TestClient test(env);
    settle(test.client->initialize());
    // The password must match the one firstDevice signs up with.
    settle(test.client->signInWithPassword(email, QStringLiteral("secret-password")));
    return ItemsDevice(std::move(test));
}

} // namespace brinka::testing
