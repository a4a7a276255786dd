#pragma once

#include <QList>
#include <QObject>

namespace brinka {

enum class ConnectionKind { wifi, mobile, ethernet, vpn, bluetooth, other, none };

// The platform's view of the network: a stream of changes and a one-off
// query, each reporting the active connection kinds. Tests replace it.
class ConnectivityMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Starts the stream of changes; throws when the platform offers none.
    virtual void subscribe() = 0;
    virtual void unsubscribe() = 0;
    // Throws when the platform cannot tell.
    [[nodiscard]] virtual QList<ConnectionKind> check() = 0;

signals:
    void changed(QList<brinka::ConnectionKind> kinds);
    void streamError(QString message);
};

// QNetworkInformation behind the monitor interface.
class PlatformConnectivityMonitor : public ConnectivityMonitor {
    Q_OBJECT
public:
    using ConnectivityMonitor::ConnectivityMonitor;
    void subscribe() override;
    void unsubscribe() override;
    [[nodiscard]] QList<ConnectionKind> check() override;

private:
    QMetaObject::Connection m_reachability;
    QMetaObject::Connection m_medium;
};

} // namespace brinka
