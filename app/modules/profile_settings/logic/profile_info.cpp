/*
 * Supplies the account views with the current profile's values and runs the sign-out. Each change
 * of the profile store leads to a reload, which replaces the held copy and signals only when it
 * differs; the getters compute from that copy. Sign-out runs as a coroutine that may outlive this
 * object.
 */
#include "modules/profile_settings/logic/profile_info.h"

#include "core/logging/log_categories.h"

#include "core/di/service_registry.h"
#include "core/services/sync/local_mirror_guard.h"
#include "modules/auth/data/auth_repo.h"
#include "modules/auth/data/profile_store.h"

#include <QCoroTask>
#include <QDebug>
#include <QPointer>
#include <cmath>

namespace brinka {

namespace storage_usage {

// The bounds are strict, so exactly 0.8 is still Orange and 0.25 still Green. NaN needs its own
// test: it compares false with every bound and would otherwise end as Green.
Band bandFor(double fraction) {
    if (std::isnan(fraction) || fraction > 0.8)
        return Band::Danger;
    if (fraction > 0.5)
        return Band::Orange;
    if (fraction > 0.25)
        return Band::Amber;
    return Band::Green;
}

QString usageText(const std::optional<StorageUsage>& usage) {
    const QString used = usage ? QString::number(usage->usedMb, 'f', 2) : QStringLiteral("0");
    const QString quota = usage ? QString::number(usage->quota) : QStringLiteral("50");
    return used + QStringLiteral(" MB / ") + quota + QStringLiteral(" MB");
}

double barValue(const std::optional<StorageUsage>& usage) {
    if (!usage || usage->quota <= 0)
        return 0;
    // Clamped so that use over the quota fills the bar and no more: 60 of 50 MB gives 1.0, not
    // 1.2.
    return std::clamp(usage->usedMb / usage->quota, 0.0, 1.0);
}

} // namespace storage_usage

ProfileInfo::ProfileInfo(QObject* parent)
    : QObject(parent), m_auth(sl().find<AuthRepo>()), m_guard(sl().find<LocalMirrorGuard>()) {
    connect(&ProfileStore::instance(), &ProfileStore::changed, this, &ProfileInfo::reload);
    reload();
}

void ProfileInfo::reload() {
    auto next = currentProfile();
    // An equal profile stops here, so the views are not told to refresh for nothing.
    if (next == m_profile)
        return;
    m_profile = std::move(next);
    emit changed();
}

QString ProfileInfo::fullName() const {
    return m_profile ? m_profile->fullName.value_or(QString()) : QString();
}

QString ProfileInfo::email() const {
    return m_profile ? m_profile->email.value_or(QString()) : QString();
}

QString ProfileInfo::avatar() const {
    return m_profile ? m_profile->avatar.value_or(QString()) : QString();
}

QString ProfileInfo::initial() const {
    const QString name = fullName().trimmed();
    return name.isEmpty() ? QStringLiteral("B") : name.left(1).toUpper();
}

QString ProfileInfo::usageText() const {
    return storage_usage::usageText(m_profile ? m_profile->storageUsage : std::nullopt);
}

double ProfileInfo::usageFraction() const {
    return storage_usage::barValue(m_profile ? m_profile->storageUsage : std::nullopt);
}

int ProfileInfo::usageBand() const {
    // Without a record nothing is used; a record without a quota has no
    // defined fraction.
    const auto usage = m_profile ? m_profile->storageUsage : std::nullopt;
    // Not clamped, unlike the bar's value: 60 of 50 MB stays 1.2 and is Danger. A quota of zero
    // gives NaN, which is Danger as well, while the bar stands at 0.
    const double fraction = !usage ? 0.0 : (usage->quota > 0 ? usage->usedMb / usage->quota : NAN);
    // The number is read as a BandValue in the views, so both enums must keep the same order.
    return static_cast<int>(storage_usage::bandFor(fraction));
}

void ProfileInfo::setSigningOut(bool value) {
    if (value == m_signingOut)
        return;
    m_signingOut = value;
    emit signingOutChanged();
}

void ProfileInfo::signOut() {
    // A second call while one is running does nothing; the flag falls again when logout ends,
    // either way.
    if (m_signingOut)
        return;
    if (!m_auth) {
        emit signOutFailed();
        return;
    }
    setSigningOut(true);
    // The user asked (and confirmed, with changes waiting): the mirror goes
    // with the session, unsent changes included.
    const std::shared_ptr<LocalMirrorGuard> guard = m_guard;
    // Set before logout starts and taken back only if it fails, so a failed attempt does not leave
    // the choice standing.
    if (guard)
        guard->setSignOutChosen(true);
    // Everything is passed as a parameter, not captured: parameters are copied into the
    // coroutine's frame, while captures would die with the lambda when this function returns. The
    // shared pointers keep the repository and guard alive until logout ends.
    const auto run = [](QPointer<ProfileInfo> self, std::shared_ptr<AuthRepo> repo,
                        std::shared_ptr<LocalMirrorGuard> guard) -> QCoro::Task<void> {
        bool failed = false;
        try {
            co_await repo->logout();
        } catch (const std::exception& error) {
            failed = true;
            if (guard)
                guard->setSignOutChosen(false);
            qCDebug(lcProfile).noquote()
                << QStringLiteral("Signing out failed: ") + QString::fromUtf8(error.what());
        }
        // The object may have been destroyed during the wait; the guard was already reset above,
        // since that does not depend on it.
        if (!self)
            co_return;
        // Cleared before the failure is signalled, so a handler that calls signOut again is not
        // turned away.
        self->setSigningOut(false);
        if (failed)
            emit self->signOutFailed();
    };
    run(QPointer<ProfileInfo>(this), m_auth, guard);
}

} // namespace brinka
