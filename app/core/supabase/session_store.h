#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

namespace brinka {

// Where the persisted session lives between runs.
class SessionStore {
public:
    virtual ~SessionStore() = default;
    virtual QCoro::Task<std::optional<QByteArray>> load() = 0;
    virtual QCoro::Task<void> save(QByteArray data) = 0;
    virtual QCoro::Task<void> clear() = 0;
};

// A file only its owner may read or write (mode 0600), replaced atomically.
class FileSessionStore : public SessionStore {
public:
    explicit FileSessionStore(QString path) : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<void> save(QByteArray data) override;
    QCoro::Task<void> clear() override;
    [[nodiscard]] const QString& path() const { return m_path; }

    // Synchronous forms, used by the asynchronous ones and by the keychain
    // store's fallback.
    std::optional<QByteArray> read() const;
    bool write(const QByteArray& data) const;
    void remove() const;

private:
    QString m_path;
};

// The OS keychain, falling back to the 0600 file where no keychain service
// answers (headless machines, CI).
class KeychainSessionStore : public SessionStore {
public:
    KeychainSessionStore(QString service, QString key, QString fallbackPath);
    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<void> save(QByteArray data) override;
    QCoro::Task<void> clear() override;

private:
    QString m_service;
    QString m_key;
    FileSessionStore m_fallback;
};

// The store the app uses: the keychain when built with it (and not turned
// off with BRINKA_SESSION_STORE=file), else the file, both under the data dir.
[[nodiscard]] std::unique_ptr<SessionStore> makeDefaultSessionStore(const QString& projectUrl);

} // namespace brinka
