#pragma once

// A TCP relay on 127.0.0.1 in front of the local backend, so a test can take
// the backend away from one device and give it back, or let a request reach
// the backend and lose its answer on the way back.

#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace brinka::testing {

class FlakyProxy {
public:
    enum class Mode {
        Pass, // both ways
        Down, // every connection is closed as soon as it comes
    };

    explicit FlakyProxy(const QString& backendUrl) : m_target(backendUrl) {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection())
                accept(client);
        });
    }

    ~FlakyProxy() { closeAll(); }

    [[nodiscard]] QString url() const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }

    // Down also cuts the connections open now (a client keeps them alive).
    void setMode(Mode mode) {
        m_mode = mode;
        if (mode == Mode::Down)
            closeAll();
    }

    // The next `count` answers of the backend are thrown away and their
    // connection cut: the backend did the work, the client never hears.
    void loseAnswers(int count) { m_answersToLose = count; }
    [[nodiscard]] int answersLost() const { return m_answersLost; }

private:
    struct Pair {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> backend;
    };

    void accept(QTcpSocket* client) {
        client->setParent(&m_server);
        if (m_mode == Mode::Down) {
            client->abort();
            client->deleteLater();
            return;
        }
        auto* backend = new QTcpSocket(&m_server);
        m_pairs.append(Pair{client, backend});
        backend->connectToHost(QHostAddress::LocalHost, quint16(m_target.port()));
        QObject::connect(client, &QTcpSocket::readyRead, backend, [client, backend] {
            if (backend->state() == QAbstractSocket::ConnectedState)
                backend->write(client->readAll());
        });
        QObject::connect(backend, &QTcpSocket::connected, backend,
                         [client, backend] { backend->write(client->readAll()); });
        QObject::connect(backend, &QTcpSocket::readyRead, client, [this, client, backend] {
            const QByteArray answer = backend->readAll();
            if (m_answersToLose > 0) {
                --m_answersToLose;
                ++m_answersLost;
                client->abort();
                backend->abort();
                return;
            }
            client->write(answer);
        });
        const auto cut = [client, backend] {
            if (client)
                client->disconnectFromHost();
            if (backend)
                backend->disconnectFromHost();
        };
        QObject::connect(client, &QTcpSocket::disconnected, backend, cut);
        QObject::connect(backend, &QTcpSocket::disconnected, client, cut);
    }

    void closeAll() {
        for (const auto& pair : std::as_const(m_pairs)) {
            if (pair.client)
                pair.client->abort();
            if (pair.backend)
                pair.backend->abort();
        }
        m_pairs.clear();
    }

    QUrl m_target;
    QTcpServer m_server;
    QList<Pair> m_pairs;
    Mode m_mode = Mode::Pass;
    int m_answersToLose = 0;
    int m_answersLost = 0;
};

} // namespace brinka::testing
