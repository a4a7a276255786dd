#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace brinka {

// What the temporary home page shows and does: the signed-in user's name and
// e-mail, and signing out.
class HomeStandIn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString fullName READ fullName NOTIFY profileChanged)
    Q_PROPERTY(QString email READ email NOTIFY profileChanged)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY signingOutChanged)
public:
    explicit HomeStandIn(QObject* parent = nullptr);

    [[nodiscard]] QString fullName() const { return m_fullName; }
    [[nodiscard]] QString email() const { return m_email; }
    [[nodiscard]] bool signingOut() const { return m_signingOut; }

    // Reads the registered profile again.
    Q_INVOKABLE void refresh();
    // Signs out through the auth repository; the router then moves to
    // "/login". A failure is reported through signOutFailed.
    Q_INVOKABLE void signOut();

signals:
    void profileChanged();
    void signingOutChanged();
    void signOutFailed(const QString& message);

private:
    void setSigningOut(bool value);
    QString m_fullName;
    QString m_email;
    bool m_signingOut = false;
};

} // namespace brinka
