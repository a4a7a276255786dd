#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace brinka {

// Keeps one running app per user and data folder. The first launch listens
// on a local socket; a later launch hands its location (maybe empty) to it
// and leaves, and the running one raises its window and opens the location.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(QString socketName, QObject* parent = nullptr);
    ~SingleInstance() override;

    // A name that differs per user (the home folder) and per data folder,
    // so tests with their own data folders never meet.
    [[nodiscard]] static QString socketNameFor(const QString& homeDir, const QString& dataDir);
    // The name for this user and the app's data folder; on Unix a path in
    // the user's runtime folder.
    [[nodiscard]] static QString defaultSocketName();

    [[nodiscard]] const QString& socketName() const { return m_name; }
    [[nodiscard]] bool isListening() const;

    // Hands `location` to a running instance; true once it confirmed.
    // Blocks for at most `timeoutMs` (no event loop is needed).
    [[nodiscard]] bool handOff(const QString& location, int timeoutMs = 3000) const;

    // Becomes the running instance. A socket left behind by a crashed
    // instance is removed first; a live one is never taken over.
    [[nodiscard]] bool listen();

signals:
    // Another launch asked for `location` ("" when it named none).
    void activated(const QString& location);

private:
    void accept();
    void readFrom(QLocalSocket* socket);

    QString m_name;
    QLocalServer* m_server;
};

} // namespace brinka
