#include "core/instance/single_instance.h"

#include "core/logging/log_categories.h"

#include "core/helpers/app_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QUrl>

namespace brinka {

namespace {

// One location is a path or an address: anything longer is not one of ours.
constexpr qint64 maxMessageBytes = 64 * 1024;
constexpr char acknowledgement = '\x06';

} // namespace

SingleInstance::SingleInstance(QString socketName, QObject* parent)
    : QObject(parent), m_name(std::move(socketName)), m_server(new QLocalServer(this)) {
#ifndef Q_OS_UNIX
    // Only this user may connect. (On Unix the socket lies in the user's
    // private runtime folder; there the option would also make listen()
    // replace a live instance's socket instead of failing.)
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
#endif
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketNameFor(const QString& homeDir, const QString& dataDir) {
    const QString key = QDir::cleanPath(QDir(homeDir).absolutePath()) + QLatin1Char('\n') +
                        QDir::cleanPath(QDir(dataDir).absolutePath());
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("brinka-") + QString::fromLatin1(digest.toHex().left(24));
}

QString SingleInstance::defaultSocketName() {
    const QString name = socketNameFor(QDir::homePath(), appDataDir());
#ifdef Q_OS_UNIX
    // The user's own runtime folder (mode 0700): nobody else can put a
    // socket of this name in the way.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return QDir(runtime).filePath(name);
#endif
    return name;
}

bool SingleInstance::isListening() const {
    return m_server->isListening();
}

bool SingleInstance::handOff(const QString& location, int timeoutMs) const {
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // One line: newlines and every other byte outside ASCII are escaped.
    socket.write(QUrl::toPercentEncoding(location) + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running instance answers once it has taken the location.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == acknowledgement;
}

bool SingleInstance::listen() {
    if (m_server->listen(m_name))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError) {
        qCWarning(lcInstance).noquote() << QStringLiteral("brinka: cannot listen on %1: %2")
                                               .arg(m_name, m_server->errorString());
        return false;
    }
    // Taken: by a live instance, or by a crash's leftover nobody answers on.
    QLocalSocket probe;
    probe.connectToServer(m_name);
    if (probe.waitForConnected(1000))
        return false;
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void SingleInstance::readFrom(QLocalSocket* socket) {
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > maxMessageBytes) {
            qCWarning(lcInstance) << "brinka: ignoring an oversized message from another launch";
            socket->abort();
        }
        return; // the rest is still on its way
    }
    const QByteArray line = socket->readLine(maxMessageBytes);
    if (!line.endsWith('\n')) {
        qCWarning(lcInstance) << "brinka: ignoring an oversized message from another launch";
        socket->abort();
        return;
    }
    const QString location = QUrl::fromPercentEncoding(line.trimmed());
    socket->putChar(acknowledgement);
    socket->flush();
    socket->disconnectFromServer();
    emit activated(location);
}

} // namespace brinka
