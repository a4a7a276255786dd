#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for fetch tests: each path answers the
// way a test needs, including badly (stalling, trickling, never ending).

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>

class LoopbackHttpServer {
public:
    using Handler = std::function<void(QTcpSocket*)>;

    LoopbackHttpServer() {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                accept(socket);
        });
    }

    [[nodiscard]] bool isListening() const { return m_server.isListening(); }
    [[nodiscard]] QString url(const QString& path) const {
        return QString("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    // Raw request heads (request line and headers), in arrival order.
    [[nodiscard]] const QList<QByteArray>& requests() const { return m_requests; }
    // Body bytes handed to the sockets by streaming routes.
    [[nodiscard]] qint64 streamedBytes() const { return m_streamed; }

    void route(const QByteArray& path, Handler handler) {
        m_routes.insert(path, std::move(handler));
    }

    // A complete answer; the connection closes after it.
    void answer(const QByteArray& path, int status, const QByteArray& body,
                const QByteArray& contentType = "text/html; charset=utf-8",
                const QList<QByteArray>& extraHeaders = {}) {
        route(path, [=](QTcpSocket* socket) {
            QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Status\r\n";
            head += "Content-Type: " + contentType + "\r\n";
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
            for (const QByteArray& header : extraHeaders)
                head += header + "\r\n";
            head += "Connection: close\r\n\r\n";
            socket->write(head + body);
            closeWhenSent(socket);
        });
    }

    void redirect(const QByteArray& path, const QByteArray& location) {
        answer(path, 302, {}, "text/html", {"Location: " + location});
    }

    // Reads the request, then never answers.
    void stall(const QByteArray& path) {
        route(path, [](QTcpSocket*) {});
    }

    // Headers at once, then one body byte every `interval` ms, never finishing in time.
    void trickle(const QByteArray& path, int interval) {
        route(path, [interval](QTcpSocket* socket) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 100000\r\n"
                          "Connection: close\r\n\r\n<html><head><title>Slow</title>");
            auto* timer = new QTimer(socket);
            QObject::connect(timer, &QTimer::timeout, socket, [socket] { socket->write(" "); });
            timer->start(interval);
        });
    }

    // `prefix`, then filler for as long as the client reads, with no length given.
    void endless(const QByteArray& path, const QByteArray& prefix) {
        route(path, [this, prefix](QTcpSocket* socket) {
            socket->write(
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\n\r\n" + prefix);
            const QByteArray chunk(64 * 1024, 'x');
            auto refill = [this, socket, chunk] {
                while (socket->state() == QAbstractSocket::ConnectedState &&
                       socket->bytesToWrite() < 4 * chunk.size()) {
                    socket->write(chunk);
                    m_streamed += chunk.size();
                }
            };
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, refill);
            refill();
        });
    }

private:
    void accept(QTcpSocket* socket) {
        auto* head = new QByteArray;
        QObject::connect(socket, &QObject::destroyed, [head] { delete head; });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
            if (head->endsWith("\r\n\r\n"))
                return; // already answered; ignore anything further
            *head += socket->readAll();
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            head->truncate(end + 4);
            m_requests.append(*head);
            const QByteArray path = head->split(' ').value(1);
            const auto handler = m_routes.constFind(path);
            if (handler != m_routes.constEnd()) {
                (*handler)(socket);
            } else {
                socket->write(
                    "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                closeWhenSent(socket);
            }
        });
    }

    // Closing waits for the answer to be written out first.
    static void closeWhenSent(QTcpSocket* socket) { socket->disconnectFromHost(); }

    QTcpServer m_server;
    QHash<QByteArray, Handler> m_routes;
    QList<QByteArray> m_requests;
    qint64 m_streamed = 0;
};
