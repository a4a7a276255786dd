/*
 * Carries all traffic to a Supabase project (auth, tables, procedures, storage) and keeps the
 * user's session valid on the way. Public calls build an HttpRequest and hand it to send(), which
 * settles the session, makes the round trip through sendOnce() and turns statuses from 400 up into
 * exceptions. The token refresh calls sendOnce() directly, because send() itself waits for
 * refreshes. Sign-in, refresh, user updates and sign-out go through setSession(), which stores the
 * session, re-arms the refresh timer and tells listeners. initialize() restores a stored session,
 * so requests made before it finishes do not carry that session's token.
 */
#include "core/supabase/supabase_client.h"

#include "core/networking/backend_errors.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <iterator>

#include "core/config/build_settings.h"

namespace brinka {

namespace {

qint64 nowSecs() {
    return QDateTime::currentSecsSinceEpoch();
}

QByteArray compactJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Malformed JSON, an empty body or a top-level array all give an empty object, so lookups on the
// result yield defaults instead of errors.
QJsonObject parseObject(const QByteArray& body) {
    return QJsonDocument::fromJson(body).object();
}

// Each path segment encoded on its own; the slashes stay.
QString encodePath(const QString& path) {
    // "a b/c?.png" becomes "a%20b/c%3F.png": encoding the whole path at once would turn the
    // slashes into %2F as well.
    QStringList segments;
    for (const auto& segment : path.split(QLatin1Char('/')))
        segments.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    return segments.join(QLatin1Char('/'));
}

// "Tue, 15 Dec 2026 05:57:34 GMT": Qt's RFC 2822 reader wants a numeric zone.
QDateTime parseHttpDate(QString text) {
    // chopped(4) drops " GMT", so the example reads "Tue, 15 Dec 2026 05:57:34 +0000". A missing
    // header arrives as an empty text and gives an invalid QDateTime.
    if (text.endsWith(QLatin1String(" GMT")))
        text = text.chopped(4) + QStringLiteral(" +0000");
    return QDateTime::fromString(text, Qt::RFC2822Date);
}

// Carries no status code, as no HTTP answer stands behind it. Code that reads the status as a
// number sees 0.
AuthException missingSession() {
    return AuthException(std::nullopt, QStringLiteral("Auth session missing!"));
}

// Sign-in, sign-up and the reset mail are made without a session's token:
// they neither wait for a refresh nor need a session to go on.
bool opensSession(const HttpRequest& request) {
    // The path alone decides. The refresh posts to the token path too, but never passes through
    // send(), where this is asked.
    return request.path == QLatin1String("/auth/v1/token") ||
           request.path == QLatin1String("/auth/v1/signup") ||
           request.path == QLatin1String("/auth/v1/recover");
}

} // namespace

SupabaseClient::SupabaseClient(QString projectUrl, QString anonKey,
                               std::unique_ptr<SessionStore> store, QObject* parent)
    : QObject(parent), m_projectUrl(std::move(projectUrl)), m_anonKey(std::move(anonKey)),
      m_store(std::move(store)), m_timeoutMs(build::requestTimeoutMs) {
    // Request paths begin with a slash, so those at the end of the base must go; the loop removes
    // several in a row.
    while (m_projectUrl.endsWith(QLatin1Char('/')))
        m_projectUrl.chop(1);
    // Single shot, so each firing must be armed anew, by scheduleRefresh() or retryRefreshSoon().
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] { refreshInBackground(); });
}

// refreshSession() holds its own copy of this pointer and reads the flag after its wait, to learn
// that the members are gone.
SupabaseClient::~SupabaseClient() {
    *m_alive = false;
}

std::optional<AuthUser> SupabaseClient::currentUser() const {
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

QCoro::Task<void> SupabaseClient::initialize() {
    std::optional<Session> restored;
    if (m_store) {
        if (const auto stored = co_await m_store->load())
            restored = Session::fromJson(parseObject(*stored), nowSecs());
    }
    // Set directly, not through setSession(): the store already holds this session, and finding
    // none must not count as a session that ended, which would block anonymous requests.
    m_session = restored;
    emit authStateChanged(AuthChangeEvent::initialSession);
    // A restored token that has already expired gives a delay of 0, so its refresh starts as soon
    // as the event loop runs.
    scheduleRefresh();
}

// ---- sending ------------------------------------------------------------

QString SupabaseClient::bearerToken() const {
    return m_session ? m_session->accessToken : m_anonKey;
}

// One round trip without any session handling. Every HTTP status, errors included, comes back as a
// response; it throws only when no status arrived. The bearer is a parameter so that the refresh
// can go out with the anonymous key while a session exists.
QCoro::Task<HttpResponse> SupabaseClient::sendOnce(BackendService service,
                                                   const HttpRequest& request, QString bearer,
                                                   int timeoutMs) {
    // Zero or less stands for the client's own time-out.
    if (timeoutMs <= 0)
        timeoutMs = m_timeoutMs;
    QUrl url(m_projectUrl + request.path);
    if (!request.query.isEmpty())
        url.setQuery(request.encodedQuery(), QUrl::StrictMode);

    QNetworkRequest networkRequest(url);
    networkRequest.setRawHeader("apikey", m_anonKey.toUtf8());
    networkRequest.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    if (service == BackendService::auth)
        networkRequest.setRawHeader("X-Supabase-Api-Version", "2024-01-01");
    networkRequest.setRawHeader("X-Client-Info", "brinka/" BRINKA_APP_VERSION);
    // Set after the common headers: setRawHeader replaces a header of the same name, so the
    // request's own value wins.
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    // Redirects are followed, but not from https down to http.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::NoLessSafeRedirectPolicy);

    // Taken just before sending; with the time read after the answer it brackets the moment the
    // server wrote its Date.
    const QDateTime sentAt = m_clock.deviceNow();
    QNetworkReply* reply =
        m_network.sendCustomRequest(networkRequest, request.method, request.body);
    // The flag and the timer live in the coroutine's frame, which stays in place while it is
    // suspended, so the lambda may refer to the flag.
    bool timedOut = false;
    QTimer timer;
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, reply, [reply, &timedOut] {
        // Set before abort(), which finishes the reply and may resume the coroutine inside that
        // very call. The flag is what tells a time-out from other failures.
        timedOut = true;
        reply->abort();
    });
    timer.start(timeoutMs);
    co_await reply;
    timer.stop();
    // Deletion waits for the event loop. The reply is still read below, so no co_await may be put
    // between here and the last read.
    reply->deleteLater();

    if (timedOut) {
        m_unreached = true;
        throw TimeoutException(
            QStringLiteral("no answer from %1 within %2 ms").arg(request.path).arg(timeoutMs));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means no HTTP answer at all, such as a failed name lookup or a refused connection.
    // A 404 or 500 has one and goes on as a response.
    if (!status.isValid()) {
        m_unreached = true;
        throw SocketException(reply->errorString());
    }
    // Any status proves the backend was reached, a 500 too. The signal is sent once, on the first
    // answer after a failure, not on each success.
    if (m_unreached) {
        m_unreached = false;
        emit reachedAgain();
    }

    HttpResponse response;
    response.status = status.toInt();
    response.body = reply->readAll();
    response.serverDate = parseHttpDate(QString::fromLatin1(reply->rawHeader("Date")));
    m_clock.observe(sentAt, m_clock.deviceNow(), response.serverDate);
    response.contentRange = reply->rawHeader("Content-Range");
    co_return response;
}

// Tells an expired token from other refusals, which a new token would not cure. PostgREST is known
// by its error code, other answers by their wording: "JWT expired" matches, "Link expired" does
// not. A body that is not a JSON object never matches.
bool SupabaseClient::isExpiredTokenError(const HttpResponse& response) {
    if (response.status != 401 && response.status != 400 && response.status != 403)
        return false;
    const auto body = parseObject(response.body);
    if (body.value(QStringLiteral("code")).toString() == QLatin1String("PGRST301"))
        return true;
    const QString message = body.value(QStringLiteral("message")).toString();
    return message.contains(QLatin1String("expired"), Qt::CaseInsensitive) &&
           (message.contains(QLatin1String("JWT"), Qt::CaseInsensitive) ||
            message.contains(QLatin1String("token"), Qt::CaseInsensitive));
}

QCoro::Task<void> SupabaseClient::settleSession() {
    if (!m_session)
        co_return;
    // A margin of 0 asks whether the token has run out by now. One that is merely close to its end
    // is still used, unless a refresh is already running, which is waited for.
    const bool expired = m_session->expiresWithin(0, nowSecs());
    if (!m_refreshing && !expired)
        co_return;
    try {
        // Shares the refresh under way, or starts the one an expired token needs.
        co_await refreshSession();
    } catch (const std::exception&) {
        // The request decides: it fails as the session's end or as offline.
    }
}

QCoro::Task<HttpResponse> SupabaseClient::send(BackendService service, HttpRequest request) {
    // A request made for a user must never reach the backend as anonymous:
    // row-level security would answer it with an empty success. That holds
    // once the session is gone too (refused by the backend, or signed out):
    // until the next sign-in, the work of its account fails as signed out.
    const bool opening = opensSession(request);
    if (!opening && !m_session && m_sessionEnded)
        throw missingSession();
    // False for sign-in requests and for a client that has had no session yet; the latter go out
    // with the anonymous key.
    const bool forUser = m_session.has_value() && !opening;
    if (forUser) {
        co_await settleSession();
        // The wait may have ended the session through a refused refresh. Going on would make
        // bearerToken() fall back to the anonymous key.
        if (!m_session)
            throw missingSession();
    }
    // Kept for the comparison after the answer: the session may get a new token while this request
    // is on its way.
    QString bearer = bearerToken();
    auto response = co_await sendOnce(service, request, bearer);
    if (service != BackendService::auth && m_session && isExpiredTokenError(response)) {
        // The token ran out between our refreshes. When another request has
        // refreshed meanwhile, its new token is used; otherwise this one
        // refreshes (or joins the refresh under way). One retry either way.
        bool renewed = m_session->accessToken != bearer;
        // Say two requests go out with token A and both come back as expired. The first refreshes
        // to B; the second finds B in the session, differing from its A, and only resends.
        if (!renewed) {
            try {
                co_await refreshSession();
                renewed = true;
            } catch (const std::exception&) {
            }
        }
        // The session is checked again because a sign-out can happen during the refresh. When no
        // retry is made, the first answer stands and is thrown below.
        if (renewed && m_session) {
            bearer = bearerToken();
            response = co_await sendOnce(service, request, bearer);
        }
    }
    if (response.status >= 400)
        throwBackendError(service, response);
    co_return response;
}

// ---- session ------------------------------------------------------------

void SupabaseClient::setSession(std::optional<Session> session,
                                std::optional<AuthChangeEvent> event) {
    // Only losing a session that existed counts as an end. Clearing when there was none leaves the
    // flag alone, so anonymous requests still pass.
    if (session)
        m_sessionEnded = false;
    else if (m_session)
        m_sessionEnded = true;
    m_refreshRetries = 0;
    // The event comes last, after the session, the store write and the timer, so that a listener
    // asking for currentUser() sees the new state.
    m_session = std::move(session);
    persistSession();
    scheduleRefresh();
    if (event)
        emit authStateChanged(*event);
}

void SupabaseClient::persistSession() {
    if (!m_store)
        return;
    // The writes run on; a process about to end waits for them (sessionPersisted).
    std::erase_if(m_storeWrites, [](const QCoro::Task<void>& write) { return write.isReady(); });
    // The tasks are kept rather than awaited, so a slow store does not hold up the caller. With no
    // session the store is cleared, and the next start restores none.
    if (m_session)
        m_storeWrites.push_back(
            m_store->save(QJsonDocument(m_session->toJson()).toJson(QJsonDocument::Compact)));
    else
        m_storeWrites.push_back(m_store->clear());
}

void SupabaseClient::scheduleRefresh() {
    m_refreshTimer.stop();
    if (!m_session)
        return;
    // With 3600 s left and a margin of 60 s the timer runs 3540 s. An expiry already past gives 0.
    // The cap of one day keeps the milliseconds (86,400,000) within an int; a longer-lived token
    // is simply refreshed after a day.
    const qint64 delaySecs = m_session->expiresAt - m_refreshMarginSecs - nowSecs();
    m_refreshTimer.start(static_cast<int>(std::clamp<qint64>(delaySecs, 0, 24 * 3600) * 1000));
}

// Run by the timer, with no caller to take an exception, so failures end here.
QCoro::Task<void> SupabaseClient::refreshInBackground() {
    try {
        co_await refreshSession();
    } catch (const std::exception&) {
        // Refused: the session is over (the refresh reported the sign-out).
        // Not answered: the refresh has set its own next try.
    }
}

void SupabaseClient::retryRefreshSoon() {
    // The backend may have taken the refresh and its answer got lost: it
    // hands the rotated token's successor to the old token again only within
    // its reuse grace, so the first tries come soon enough for that.
    const int retry = m_refreshRetries++;
    // The first failure uses entry 0 of the table, the next entry 1, and so on; past its end the
    // later delay repeats. setSession() sets the count back to 0. Starting the timer replaces
    // whatever was due before.
    m_refreshTimer.start(retry < int(std::size(kRefreshRetrySoonMs)) ? kRefreshRetrySoonMs[retry]
                                                                      : kRefreshRetryLaterMs);
}

// At most one refresh runs at a time. The first caller does the work and later ones wait for
// refreshFinished, so both the result and the failure reach everyone.
QCoro::Task<Session> SupabaseClient::refreshSession() {
    if (m_refreshing) {
        // Share the refresh under way: a refresh token works only once.
        const auto succeeded = co_await qCoro(this, &SupabaseClient::refreshFinished);
        // A success alone is not enough: the session may have been cleared by the time this waiter
        // resumes.
        if (!succeeded || !m_session)
            throw AuthException(std::nullopt, QStringLiteral("Session refresh failed"));
        // A copy: this QCoro moves from any lvalue handed to co_return.
        const Session current = *m_session;
        co_return current;
    }
    // Nothing suspends between the check above and this line, so a second caller on the same
    // thread cannot slip through.
    m_refreshing = true;
    auto alive = m_alive;
    // The failure is held back instead of thrown at once, because the flag must be cleared and the
    // waiters woken first. Otherwise later callers would wait for a signal that never comes.
    std::exception_ptr failure;
    bool unanswered = false;
    std::optional<Session> session;
    try {
        session = co_await doRefresh();
    } catch (const AuthException& error) {
        // Refused (the session is over), or the server failed to answer.
        failure = std::current_exception();
        // A missing status reads as 0 and a refused token as, say, 400: neither is tried again. A
        // 503 says nothing about the token, so it is.
        const int status = error.statusCode.value_or(QString()).toInt();
        unanswered = status >= 500 || status == 429;
    } catch (...) {
        // Offline, or the answer was lost: the session stays for now.
        failure = std::current_exception();
        unanswered = true;
    }
    // The lines below use members. If the client was destroyed during the wait, the coroutine
    // leaves here using only its locals.
    if (!*alive)
        std::rethrow_exception(failure ? failure
                                       : std::make_exception_ptr(missingSession()));
    // Cleared before the signal: a waiter that resumes and asks for another refresh then starts
    // one instead of waiting for a signal already sent.
    m_refreshing = false;
    if (unanswered && m_session)
        retryRefreshSoon();
    emit refreshFinished(!failure);
    if (failure)
        std::rethrow_exception(failure);
    co_return *session;
}

// Stores the new session itself, before refreshSession() signals the end, so the waiters find the
// new token in place.
QCoro::Task<Session> SupabaseClient::doRefresh() {
    if (!m_session)
        throw missingSession();
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/v1/token");
    request.query = {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}};
    request.headers = {{"Content-Type", "application/json"}};
    request.body = compactJson({{QStringLiteral("refresh_token"), m_session->refreshToken}});
    // Only the refresh itself goes with the anonymous key; the session keeps
    // its token meanwhile, and every other request waits for the new one.
    // Its time-out is short enough that a lost answer is tried again within
    // the backend's reuse grace.
    const auto response = co_await sendOnce(BackendService::auth, request, m_anonKey,
                                            std::min(m_timeoutMs, kRefreshTimeoutMs));
    if (response.status >= 400) {
        // A refused refresh token ends the session.
        if (response.status < 500)
            setSession(std::nullopt, AuthChangeEvent::signedOut);
        throwBackendError(BackendService::auth, response);
    }
    auto session = Session::fromJson(parseObject(response.body), nowSecs());
    if (!session)
        throw AuthException(QString::number(response.status),
                            QStringLiteral("The refresh answer holds no session"));
    // The answer brings a new refresh token too, and storing it at once matters because the old
    // one is spent.
    setSession(session, AuthChangeEvent::tokenRefreshed);
    co_return *session;
}

QCoro::Task<void> SupabaseClient::sessionPersisted() {
    // The list is taken over first, since a session change during the waits adds to m_storeWrites
    // and would disturb the loop. Writes begun after this point are not waited for.
    auto writes = std::exchange(m_storeWrites, {});
    for (auto& write : writes)
        co_await std::move(write);
}

// ---- authentication -----------------------------------------------------

AuthResponse SupabaseClient::readAuthResponse(const QByteArray& body) {
    // Handles three shapes of answer: a full session, an object with the user under "user", and
    // the bare user object. The last two leave the session empty.
    const auto object = parseObject(body);
    AuthResponse result;
    result.session = Session::fromJson(object, nowSecs());
    if (result.session)
        result.user = result.session->user;
    else if (object.value(QStringLiteral("user")).isObject())
        result.user = AuthUser::fromJson(object.value(QStringLiteral("user")).toObject());
    else
        result.user = AuthUser::fromJson(object);
    return result;
}

QCoro::Task<AuthResponse> SupabaseClient::signInWithPassword(const QString& email,
                                                             const QString& password) {
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/v1/token");
    request.query = {{QStringLiteral("grant_type"), QStringLiteral("password")}};
    request.headers = {{"Content-Type", "application/json"}};
    request.body =
        compactJson({{QStringLiteral("email"), email}, {QStringLiteral("password"), password}});
    const auto response = co_await send(BackendService::auth, request);
    auto result = readAuthResponse(response.body);
    if (!result.session)
        throw AuthException(QString::number(response.status),
                            QStringLiteral("The sign-in answer holds no session"));
    // Also lifts the block that send() puts on requests after a session has ended.
    setSession(result.session, AuthChangeEvent::signedIn);
    co_return result;
}

QCoro::Task<AuthResponse> SupabaseClient::signUp(const QString& email, const QString& password,
                                                 const QJsonObject& data) {
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/v1/signup");
    request.headers = {{"Content-Type", "application/json"}};
    request.body = compactJson({{QStringLiteral("email"), email},
                                {QStringLiteral("password"), password},
                                {QStringLiteral("data"), data}});
    const auto response = co_await send(BackendService::auth, request);
    auto result = readAuthResponse(response.body);
    // A sign-up may answer with a user only, for instance while the address awaits confirmation.
    // The client's session then stays as it was, and the caller sees an empty session in the
    // result.
    if (result.session)
        setSession(result.session, AuthChangeEvent::signedIn);
    co_return result;
}

// Only returns what the server tells; the user held in the session is not updated, unlike in
// updateUser().
QCoro::Task<AuthUser> SupabaseClient::getUser() {
    if (!m_session)
        throw missingSession();
    HttpRequest request;
    request.path = QStringLiteral("/auth/v1/user");
    const auto response = co_await send(BackendService::auth, request);
    const auto user = AuthUser::fromJson(parseObject(response.body));
    if (!user)
        throw AuthException(QString::number(response.status),
                            QStringLiteral("No user in the answer"));
    co_return *user;
}

// Ends the session at the server first, then here. If the server's refusal is none of those
// accepted below, or another kind of exception comes, it passes to the caller and the local
// session stays, so the call can be repeated. Without a session no request is made, but the store
// is still cleared and the event sent.
QCoro::Task<void> SupabaseClient::signOut() {
    if (m_session) {
        HttpRequest request;
        request.method = "POST";
        request.path = QStringLiteral("/auth/v1/logout");
        // The local scope ends this session only; the user's other devices stay signed in.
        request.query = {{QStringLiteral("scope"), QStringLiteral("local")}};
        try {
            co_await send(BackendService::auth, request);
        } catch (const AuthException& error) {
            // A refused refresh while we waited has signed the user out already.
            if (!m_session)
                co_return;
            // A session the server no longer knows is signed out anyway.
            const QString status = error.statusCode.value_or(QString());
            if (status != QLatin1String("401") && status != QLatin1String("403") &&
                status != QLatin1String("404"))
                throw;
        }
    }
    setSession(std::nullopt, AuthChangeEvent::signedOut);
}

QCoro::Task<AuthUser> SupabaseClient::updateUser(const std::optional<QString>& email,
                                                 const QJsonObject& data) {
    if (!m_session)
        throw missingSession();
    QJsonObject body{{QStringLiteral("data"), data}};
    // Left out of the body when not given, so the address stays unchanged.
    if (email)
        body.insert(QStringLiteral("email"), *email);
    HttpRequest request;
    request.method = "PUT";
    request.path = QStringLiteral("/auth/v1/user");
    request.headers = {{"Content-Type", "application/json"}};
    request.body = compactJson(body);
    const auto response = co_await send(BackendService::auth, request);
    const auto user = AuthUser::fromJson(parseObject(response.body));
    if (!user)
        throw AuthException(QString::number(response.status),
                            QStringLiteral("No user in the answer"));
    // Copies the session as it is now, not as it was before the request: send() may have refreshed
    // it meanwhile, and an older copy would bring back spent tokens. If it ended during the wait,
    // nothing is stored.
    if (m_session) {
        auto session = *m_session;
        session.user = *user;
        setSession(session, AuthChangeEvent::userUpdated);
    }
    co_return *user;
}

QCoro::Task<void> SupabaseClient::resetPasswordForEmail(const QString& email,
                                                        const QString& redirectTo) {
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/auth/v1/recover");
    if (!redirectTo.isEmpty())
        request.query = {{QStringLiteral("redirect_to"), redirectTo}};
    request.headers = {{"Content-Type", "application/json"}};
    request.body = compactJson({{QStringLiteral("email"), email}});
    co_await send(BackendService::auth, request);
}

// ---- procedures and storage --------------------------------------------

QCoro::Task<QJsonValue> SupabaseClient::rpc(const QString& function, const QJsonObject& params) {
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/rest/v1/rpc/") + function;
    request.headers = {{"Content-Type", "application/json"}};
    request.body = compactJson(params);
    const auto response = co_await send(BackendService::rest, request);
    // An empty body, as from a procedure that returns nothing, ends as a null value.
    const auto doc = QJsonDocument::fromJson(response.body);
    if (doc.isArray())
        co_return QJsonValue(doc.array());
    if (doc.isObject())
        co_return QJsonValue(doc.object());
    co_return QJsonValue();
}

QCoro::Task<QString> SupabaseClient::upload(const QString& bucket, const QString& path,
                                            const QByteArray& data, const QString& contentType) {
    HttpRequest request;
    request.method = "POST";
    request.path = QStringLiteral("/storage/v1/object/") + encodePath(bucket) + QLatin1Char('/') +
                   encodePath(path);
    // With x-upsert false the backend refuses a path already in use instead of overwriting the
    // object. The cache time of 3600 s is one hour.
    request.headers = {{"x-upsert", "false"},
                       {"Content-Type", contentType.isEmpty()
                                            ? QByteArray("application/octet-stream")
                                            : contentType.toUtf8()},
                       {"cache-control", "max-age=3600"}};
    request.body = data;
    const auto response = co_await send(BackendService::storage, request);
    // When the answer names no key, the result is built from the arguments: bucket "a" and path
    // "b/c.png" give "a/b/c.png".
    co_return parseObject(response.body)
        .value(QStringLiteral("Key"))
        .toString(bucket + QLatin1Char('/') + path);
}

// Deletes all the paths with one request, listing them in the body. An answer that is not a JSON
// array gives an empty array.
QCoro::Task<QJsonArray> SupabaseClient::remove(const QString& bucket, const QStringList& paths) {
    HttpRequest request;
    request.method = "DELETE";
    request.path = QStringLiteral("/storage/v1/object/") + encodePath(bucket);
    request.headers = {{"Content-Type", "application/json"}};
    request.body = compactJson({{QStringLiteral("prefixes"), QJsonArray::fromStringList(paths)}});
    const auto response = co_await send(BackendService::storage, request);
    co_return QJsonDocument::fromJson(response.body).array();
}

// Only builds the text: no request is made, so a result does not show that the object exists or
// that its bucket is public.
QString SupabaseClient::publicUrl(const QString& bucket, const QString& path) const {
    return m_projectUrl + QStringLiteral("/storage/v1/object/public/") + bucket + QLatin1Char('/') +
           path + QStringLiteral("?quality=75");
}

} // namespace brinka
