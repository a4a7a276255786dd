#pragma once

#include "core/supabase/auth_session.h"
#include "core/supabase/backend_clock.h"
#include "core/supabase/http_types.h"
#include "core/supabase/postgrest_query.h"
#include "core/supabase/session_store.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

namespace brinka {

// The client of the hosted backend: authentication, tables and procedures,
// object storage. Errors are thrown as the kinds of backend_errors.h; the
// session is persisted in a SessionStore, refreshed ahead of expiry and never
// logged.
class SupabaseClient : public QObject {
    Q_OBJECT
public:
    SupabaseClient(QString projectUrl, QString anonKey, std::unique_ptr<SessionStore> store,
                   QObject* parent = nullptr);
    ~SupabaseClient() override;

    [[nodiscard]] const QString& projectUrl() const { return m_projectUrl; }
    void setRequestTimeout(int milliseconds) { m_timeoutMs = milliseconds; }
    // How long before expiry the session is refreshed in the background.
    void setRefreshMargin(int seconds) { m_refreshMarginSecs = seconds; }

    // Restores the persisted session, if any, and reports initialSession.
    // Never waits for the network: an expiring session is refreshed afterwards.
    QCoro::Task<void> initialize();

    // Authentication.
    [[nodiscard]] std::optional<Session> currentSession() const { return m_session; }
    [[nodiscard]] std::optional<AuthUser> currentUser() const;
    QCoro::Task<AuthResponse> signInWithPassword(const QString& email, const QString& password);
    QCoro::Task<AuthResponse> signUp(const QString& email, const QString& password,
                                     const QJsonObject& data);
    // Checks the access token with the server.
    QCoro::Task<AuthUser> getUser();
    QCoro::Task<Session> refreshSession();
    QCoro::Task<void> signOut();
    QCoro::Task<AuthUser> updateUser(const std::optional<QString>& email, const QJsonObject& data);
    QCoro::Task<void> resetPasswordForEmail(const QString& email, const QString& redirectTo);
    // Completes once every write of the session to its store has finished
    // (a process that ends right after signing in or out waits for it).
    QCoro::Task<void> sessionPersisted();

    // Tables and procedures.
    [[nodiscard]] PostgrestQuery from(const QString& table) { return PostgrestQuery(this, table); }
    QCoro::Task<QJsonValue> rpc(const QString& function, const QJsonObject& params);

    // Storage.
    // Uploads without overwriting; returns the stored key ("bucket/path").
    QCoro::Task<QString> upload(const QString& bucket, const QString& path, const QByteArray& data,
                                const QString& contentType);
    // Removes the paths; returns the objects actually removed.
    QCoro::Task<QJsonArray> remove(const QString& bucket, const QStringList& paths);
    [[nodiscard]] QString publicUrl(const QString& bucket, const QString& path) const;

    // Sends one request with the common headers, the time-out, and one
    // refresh-and-retry on an expired token; a status of 400 or more throws.
    // While a session exists the request always carries the user's token: a
    // refresh under way is waited for, and an expired token refreshed first.
    // Once a session has ended, nothing but a sign-in goes out until the
    // next one begins: the request throws "Auth session missing!" instead.
    QCoro::Task<HttpResponse> send(BackendService service, HttpRequest request);

    // True while the session's tokens are being exchanged.
    [[nodiscard]] bool isRefreshing() const { return m_refreshing; }

    // The backend's clock, as the answers' Date headers tell it.
    [[nodiscard]] BackendClock& clock() { return m_clock; }
    [[nodiscard]] const BackendClock& clock() const { return m_clock; }

signals:
    void authStateChanged(brinka::AuthChangeEvent event);
    // The backend answered (whatever it said) after a request that could not
    // reach it: what failed for want of a connection may be tried again.
    void reachedAgain();

private:
    // `bearer` is the token the request carries: the session's access token,
    // or the anonymous key when there is no session (and for the refresh).
    // `timeoutMs` 0: the client's time-out.
    QCoro::Task<HttpResponse> sendOnce(BackendService service, const HttpRequest& request,
                                       QString bearer, int timeoutMs = 0);
    [[nodiscard]] QString bearerToken() const;
    // Waits for the refresh under way, if any, and refreshes a session that
    // has already expired. Failures are left to the request that follows.
    QCoro::Task<void> settleSession();
    QCoro::Task<Session> doRefresh();
    static bool isExpiredTokenError(const HttpResponse& response);
    void setSession(std::optional<Session> session, std::optional<AuthChangeEvent> event);
    void persistSession();
    void scheduleRefresh();
    QCoro::Task<void> refreshInBackground();
    void retryRefreshSoon();
    AuthResponse readAuthResponse(const QByteArray& body);

    QString m_projectUrl;
    QString m_anonKey;
    std::unique_ptr<SessionStore> m_store;
    QNetworkAccessManager m_network;
    std::optional<Session> m_session;
    // A session existed and ended, and no new one began: every request but
    // those that open a session fails as signed out.
    bool m_sessionEnded = false;
    BackendClock m_clock;
    int m_timeoutMs;
    int m_refreshMarginSecs = 60;
    // A refresh token the backend rotated still yields its successor for a
    // while (10 s, hosted and local alike): a refresh whose answer was lost
    // is repeated within that time, then less often (the backend may not
    // have been reached at all).
    static constexpr int kRefreshTimeoutMs = 5000;
    static constexpr int kRefreshRetrySoonMs[] = {1000, 2000};
    static constexpr int kRefreshRetryLaterMs = 30 * 1000;
    int m_refreshRetries = 0;
    QTimer m_refreshTimer;
    bool m_refreshing = false;
    // The last request found no backend (no answer, or none in time).
    bool m_unreached = false;
    std::vector<QCoro::Task<void>> m_storeWrites;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

signals:
    void refreshFinished(bool succeeded);
};

} // namespace brinka
