/*
 * Stands in for the account backend while QML views run against it. AccountWorld registers both
 * fakes in the service registry and keeps shared pointers to them, so the code under test and the
 * test script work on the same objects. Uploads and profile requests are recorded first, then wait
 * at a gate, and read their scripted outcome only after it opens, so a test can look at a pending
 * request and decide its result later. Each upload has its own gate, while the profile requests
 * share one. clear() ends whatever still waits between tests.
 */
#pragma once

// The account side for the QML tests: an auth repository and a file storage
// that answer as the test scripts them, and the signed-in profile.

#include "core/di/service_registry.h"
#include "core/services/files_service/data/files_service.h"
#include "modules/auth/data/auth_repo.h"
#include "modules/auth/data/profile_store.h"
#include "support/gate.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace brinka::test {

// Uploads wait until the test answers them, one by one.
class FakeFilesService : public FilesService {
public:
    // One upload passes through two stages: `answered` is set before the gate opens, `settled` by
    // the upload's own coroutine once it has resumed. An empty `error` means success with
    // `storedPath`.
    struct Upload {
        QString localPath;
        QString bucket;
        bool answered = false;
        QString storedPath;
        QString error;
        bool settled = false; // the answer has gone back to the caller
        testing::Gate answer{false};
    };
    // Shared with the upload waiting for its answer, so clearing the list
    // between tests leaves no upload reading freed memory.
    QList<std::shared_ptr<Upload>> uploads;
    QList<std::pair<QString, QString>> deletes; // bucket, url
    bool answerAtOnce = false;
    int stored = 0;

    // The strings are taken by value because the coroutine outlives the call that starts it. Its
    // own shared pointer keeps the record alive even after clear() has emptied the list.
    QCoro::Task<QString> uploadFile(QString localPath, QString bucket) override {
        const auto upload = std::make_shared<Upload>();
        upload->localPath = localPath;
        upload->bucket = bucket;
        uploads.append(upload);
        // The record just appended is the last one, hence size() - 1. Answering here opens its
        // gate before the wait below is reached.
        if (answerAtOnce)
            answer(uploads.size() - 1, storedName(localPath));
        co_await upload->answer.pass();
        // The caller goes on in this same call stack, so by the time a test
        // reads `settled` the caller has handled the answer.
        upload->settled = true;
        // The outcome is read after the gate, since answer() fills it in while this coroutine is
        // suspended.
        if (!upload->error.isEmpty())
            throw std::runtime_error(upload->error.toStdString());
        const QString storedPath = upload->storedPath;
        co_return storedPath;
    }
    [[nodiscard]] std::optional<QString> getFileUrl(const QString&,
                                                    const QString& path) const override {
        // Stored paths name the local file they came from, so tests see it.
        for (const auto& upload : uploads) {
            if (upload->storedPath == path)
                return QUrl::fromLocalFile(upload->localPath).toString();
        }
        // A path that no listed upload produced comes back unchanged, which includes paths stored
        // before clear() emptied the list.
        return path;
    }
    QCoro::Task<void> deleteFile(QString bucket, QString url) override {
        deletes.append({bucket, url});
        co_return;
    }

    // An index outside the list is ignored. The outcome is written before the gate opens, because
    // opening it resumes the uploader, which reads these fields at once.
    void answer(qsizetype index, const QString& storedPath, const QString& error = {}) {
        if (index < 0 || index >= uploads.size())
            return;
        // A copy of the shared pointer, not a reference into the list: the resumed caller may
        // start another upload and so grow the list.
        const auto upload = uploads[index];
        upload->answered = true;
        upload->storedPath = storedPath;
        upload->error = error;
        upload->answer.open();
    }
    // The counter keeps two uploads of the same file apart: cat.png sent twice first gives
    // user-1/2030-01-02/1-cat.png, then user-1/2030-01-02/2-cat.png.
    QString storedName(const QString& localPath) {
        return QStringLiteral("user-1/2030-01-02/%1-%2")
            .arg(++stored)
            .arg(QFileInfo(localPath).fileName());
    }
};

// The profile calls answer as scripted; sign-out ends the session.
class FakeAuthRepo : public AuthRepo {
public:
    FakeAuthRepo() : AuthRepo(nullptr) {}

    void setHold(bool held) {
        if (held)
            gate.close();
        else
            gate.open();
    }

    bool failRequests = false;
    bool failLogout = false;
    QString failureMessage;
    QStringList calls;
    std::function<void()> onLogout;

    QCoro::Task<Either<UserModel>> updateProfile(std::optional<QString> avatarUrl, QString email,
                                                 QString fullName) override {
        calls.append(QStringLiteral("updateProfile %1 %2 %3")
                         .arg(fullName, email, avatarUrl.value_or(QStringLiteral("<none>"))));
        co_await held();
        // Checked after the hold, so a test can still choose failure while the request waits.
        if (failRequests)
            co_return left(failureMessage);
        // Starting from the current profile keeps its id and storage usage. The avatar is replaced
        // even when absent, so passing none removes it.
        UserModel user = currentProfile().value_or(UserModel{});
        user.fullName = fullName;
        user.email = email;
        user.avatar = avatarUrl;
        registerProfile(user);
        co_return user;
    }
    QCoro::Task<Either<void>> requestPasswordReset(QString email) override {
        calls.append(QStringLiteral("requestPasswordReset ") + email);
        co_await held();
        if (failRequests)
            co_return left(failureMessage);
        co_return Either<void>{};
    }
    QCoro::Task<Either<void>> requestAccountDeletion() override {
        calls.append(QStringLiteral("requestAccountDeletion"));
        co_await held();
        if (failRequests)
            co_return left(failureMessage);
        co_return Either<void>{};
    }
    QCoro::Task<void> logout() override {
        calls.append(QStringLiteral("logout"));
        // Sign-out does not wait at the gate. A failing one is still in the log, but throws before
        // onLogout runs.
        if (failLogout)
            throw std::runtime_error("sign-out failed");
        if (onLogout)
            onLogout();
        co_return;
    }

private:
    QCoro::Task<void> held() { co_await gate.pass(); }

    testing::Gate gate;
};

// The fakes do not emit changed() when a view calls them, so a test should read these properties
// afresh instead of relying on a binding to follow.
class AccountWorld : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList calls READ calls NOTIFY changed)
    Q_PROPERTY(QVariantList uploads READ uploadList NOTIFY changed)
    Q_PROPERTY(QVariantList fileDeletes READ fileDeletes NOTIFY changed)
public:
    AccountWorld(const QString& folder, QObject* parent = nullptr)
        : QObject(parent), m_folder(folder), auth(std::make_shared<FakeAuthRepo>()),
          files(std::make_shared<FakeFilesService>()) {
        sl().registerSingleton<AuthRepo>(auth);
        sl().registerSingleton<FilesService>(files);
    }

    [[nodiscard]] QStringList calls() const { return auth->calls; }
    [[nodiscard]] QVariantList uploadList() const {
        QVariantList out;
        for (const auto& upload : files->uploads)
            out.append(QVariantMap{{QStringLiteral("localPath"), upload->localPath},
                                   {QStringLiteral("bucket"), upload->bucket},
                                   {QStringLiteral("answered"), upload->answered},
                                   {QStringLiteral("settled"), upload->settled}});
        return out;
    }
    [[nodiscard]] QVariantList fileDeletes() const {
        QVariantList out;
        // Each pair is wrapped in a QVariant so that it stays one nested entry; appending the bare
        // list would splice bucket and url into the outer list.
        for (const auto& [bucket, url] : files->deletes)
            out.append(QVariant(QVariantList{bucket, url}));
        return out;
    }

    // Registers the signed-in profile; a negative `usedMb` means no storage record.
    Q_INVOKABLE void setProfile(const QString& name, const QString& email, double usedMb = -1,
                                double quota = 50, const QString& avatar = {}) {
        UserModel user;
        user.id = QStringLiteral("user-1");
        user.fullName = name;
        user.email = email;
        if (!avatar.isEmpty())
            user.avatar = avatar;
        // Zero still creates a storage record, with nothing used.
        if (usedMb >= 0)
            user.storageUsage = StorageUsage{usedMb, 0, quota, std::nullopt};
        registerProfile(user);
        emit changed();
    }
    Q_INVOKABLE void script(bool hold, bool fail, const QString& message = {}) {
        auth->failRequests = fail;
        auth->setHold(hold);
        auth->failureMessage = message;
    }
    Q_INVOKABLE void release() { auth->setHold(false); }
    Q_INVOKABLE void failLogout(bool fail) { auth->failLogout = fail; }
    Q_INVOKABLE void answerUploadsAtOnce(bool atOnce) { files->answerAtOnce = atOnce; }
    Q_INVOKABLE void answerUpload(int index, const QString& storedPath) {
        // The uploader resumes inside this call, so changed() is emitted after it has gone on.
        files->answer(index, storedPath);
        emit changed();
    }
    Q_INVOKABLE void failUpload(int index, const QString& message) {
        files->answer(index, {}, message);
        emit changed();
    }
    Q_INVOKABLE void clear() {
        auth->calls.clear();
        // Unanswered uploads of earlier tests fail, so nothing waits for ever.
        // (Answering resumes their callers at once, so go over a copy.)
        const auto earlier = files->uploads;
        files->uploads.clear();
        for (const auto& upload : earlier) {
            if (!upload->answered) {
                // Set directly and not through answer(), which looks uploads up by index in the
                // list that is now empty.
                upload->answered = true;
                upload->error = QStringLiteral("test ended");
                upload->answer.open();
            }
        }
        files->deletes.clear();
        files->answerAtOnce = false;
        auth->failRequests = auth->failLogout = false;
        // Opened after the failure flags are reset, so profile requests still held finish as
        // successes, unlike the uploads. A held updateProfile then registers its profile, so call
        // setProfile() after clear().
        auth->setHold(false);
        emit changed();
    }
    // A small image file to pick or drop.
    Q_INVOKABLE QUrl makeImage(const QString& name, const QString& color) {
        const QString path = QDir(m_folder).filePath(name);
        QImage image(320, 200, QImage::Format_RGB32);
        image.fill(QColor(color));
        // Any other extension gives an empty file: notes.txt exists but holds no image.
        if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ||
            name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
            image.save(path);
        else
            QFile(path).open(QIODevice::WriteOnly);
        return QUrl::fromLocalFile(path);
    }

    // Returned by reference so that C++ test setup can assign the callback.
    std::function<void()>& onLogout() { return auth->onLogout; }

signals:
    void changed();

private:
    QString m_folder;
    std::shared_ptr<FakeAuthRepo> auth;
    std::shared_ptr<FakeFilesService> files;
};

} // namespace brinka::test
