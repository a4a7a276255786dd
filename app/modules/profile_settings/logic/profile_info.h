#pragma once

#include "modules/auth/data/user_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace brinka {

class AuthRepo;
class LocalMirrorGuard;

namespace storage_usage {
// The bar's colour band for the used fraction of the quota.
enum class Band { Green, Amber, Orange, Danger };
[[nodiscard]] Band bandFor(double fraction);
// "<used, two decimals> MB / <quota> MB"; "0 MB / 50 MB" without a record.
[[nodiscard]] QString usageText(const std::optional<StorageUsage>& usage);
// The bar's value: the used fraction, 0 without a record or a quota.
[[nodiscard]] double barValue(const std::optional<StorageUsage>& usage);
} // namespace storage_usage

// The signed-in user as the account views show them: name, e-mail, avatar or
// initial, storage use, and signing out. Follows every change of the
// registered profile.
class ProfileInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY changed)
    Q_PROPERTY(QString fullName READ fullName NOTIFY changed)
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QString avatar READ avatar NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(QString usageText READ usageText NOTIFY changed)
    Q_PROPERTY(double usageFraction READ usageFraction NOTIFY changed)
    Q_PROPERTY(int usageBand READ usageBand NOTIFY changed)
    Q_PROPERTY(bool signingOut READ signingOut NOTIFY signingOutChanged)
public:
    enum BandValue { Green, Amber, Orange, Danger };
    Q_ENUM(BandValue)

    explicit ProfileInfo(QObject* parent = nullptr);

    [[nodiscard]] bool hasProfile() const { return m_profile.has_value(); }
    [[nodiscard]] QString fullName() const;
    [[nodiscard]] QString email() const;
    [[nodiscard]] QString avatar() const;
    // The avatar's letter: the name's first, upper case, else the product's.
    [[nodiscard]] QString initial() const;
    [[nodiscard]] QString usageText() const;
    [[nodiscard]] double usageFraction() const;
    [[nodiscard]] int usageBand() const;
    [[nodiscard]] bool signingOut() const { return m_signingOut; }

    // Signs out through the registry's auth repository; the router then
    // shows the sign-in page. A failure is reported by signOutFailed.
    Q_INVOKABLE void signOut();

signals:
    void changed();
    void signingOutChanged();
    void signOutFailed();

private:
    void reload();
    void setSigningOut(bool value);

    std::optional<UserModel> m_profile;
    bool m_signingOut = false;
    // Taken from the registry when the page is made.
    std::shared_ptr<AuthRepo> m_auth;
    std::shared_ptr<LocalMirrorGuard> m_guard;
};

} // namespace brinka
