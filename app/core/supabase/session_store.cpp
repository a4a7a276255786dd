/*
 * Keeps the serialized session between runs, in the OS keychain or in a file that only the owner
 * can access. The keychain store tries the keychain first and turns to its file when the job
 * reports an error; a build without keychain support uses the file alone. The factory derives both
 * locations from the project address.
 */
#include "core/supabase/session_store.h"

#include "core/helpers/app_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>

#ifdef BRINKA_HAVE_KEYCHAIN
#include <QCoroSignal>
#include <qt6keychain/keychain.h>
#endif

namespace brinka {

// No value means the file is missing or cannot be opened; an empty file gives an empty array
// instead.
std::optional<QByteArray> FileSessionStore::read() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

bool FileSessionStore::write(const QByteArray& data) const {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Written beside the old file and renamed over it in one step, so a crash
    // leaves the old session or the new one, never half of either.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Restrict the file before the secret is written into it.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // After a short write the temporary file is dropped, so the old session stays in place.
    if (file.write(data) != data.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void FileSessionStore::remove() const {
    QFile::remove(m_path);
}

QCoro::Task<std::optional<QByteArray>> FileSessionStore::load() {
    co_return read();
}

QCoro::Task<void> FileSessionStore::save(QByteArray data) {
    write(data);
    co_return;
}

QCoro::Task<void> FileSessionStore::clear() {
    remove();
    co_return;
}

KeychainSessionStore::KeychainSessionStore(QString service, QString key, QString fallbackPath)
    : m_service(std::move(service)), m_key(std::move(key)), m_fallback(std::move(fallbackPath)) {}

#ifdef BRINKA_HAVE_KEYCHAIN

// Any keychain error, a missing entry included, leads to the file, where save puts the session
// when the keychain refuses it. The store must outlive the task, since m_fallback is used after
// the wait.
QCoro::Task<std::optional<QByteArray>> KeychainSessionStore::load() {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(m_key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() == QKeychain::NoError)
        co_return job->binaryData();
    co_return m_fallback.read();
}

QCoro::Task<void> KeychainSessionStore::save(QByteArray data) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    // The job deletes itself after finishing, so its result must be read right after the wait,
    // with no other wait between.
    job->setAutoDelete(true);
    job->setKey(m_key);
    job->setBinaryData(data);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() == QKeychain::NoError)
        m_fallback.remove(); // never keep a second copy
    else
        m_fallback.write(data);
}

// The job's error is ignored because there may be no entry; the file is removed in either case.
QCoro::Task<void> KeychainSessionStore::clear() {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(m_key);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    m_fallback.remove();
}

#else

QCoro::Task<std::optional<QByteArray>> KeychainSessionStore::load() {
    co_return m_fallback.read();
}
QCoro::Task<void> KeychainSessionStore::save(QByteArray data) {
    m_fallback.write(data);
    co_return;
}
QCoro::Task<void> KeychainSessionStore::clear() {
    m_fallback.remove();
    co_return;
}

#endif

// The tag is the first 12 hex digits of the hash. The address is hashed as given, so the same
// address with a trailing slash gets another entry.
std::unique_ptr<SessionStore> makeDefaultSessionStore(const QString& projectUrl) {
    // One entry per backend project, so two projects never share a session.
    const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(projectUrl.toUtf8(), QCryptographicHash::Sha1).toHex().left(12));
    const QString filePath =
        appDataDir() + QStringLiteral("/session-") + tag + QStringLiteral(".json");
    // Both stores get the same path, so a session saved to the fallback file is also found when
    // the file store is chosen.
    if (qEnvironmentVariable("BRINKA_SESSION_STORE") == QLatin1String("file"))
        return std::make_unique<FileSessionStore>(filePath);
    return std::make_unique<KeychainSessionStore>(QStringLiteral("brinka"),
                                                  QStringLiteral("session-") + tag, filePath);
}

} // namespace brinka
