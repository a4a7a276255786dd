#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <optional>

namespace brinka {

namespace AuthEventNs {
Q_NAMESPACE
// What happened to the session; the router follows these.
enum class AuthChangeEvent { initialSession, signedIn, signedOut, tokenRefreshed, userUpdated };
Q_ENUM_NS(AuthChangeEvent)
} // namespace AuthEventNs
using AuthEventNs::AuthChangeEvent;

[[nodiscard]] QString authEventName(AuthChangeEvent event);

// A user as the authentication server describes it.
struct AuthUser {
    QString id;
    std::optional<QString> email;
    QJsonObject userMetadata;
    QJsonObject raw; // the whole object, kept to persist it unchanged

    static std::optional<AuthUser> fromJson(const QJsonObject& json);
    [[nodiscard]] std::optional<QString> metadataText(const QString& key) const;
    bool operator==(const AuthUser&) const = default;
};

// Tokens of a signed-in user. Never logged.
struct Session {
    QString accessToken;
    QString refreshToken;
    QString tokenType = QStringLiteral("bearer");
    qint64 expiresIn = 0;
    qint64 expiresAt = 0; // Unix seconds
    AuthUser user;

    // A session counts only with an access token, a refresh token and
    // expires_in; expires_at is derived when the server leaves it out.
    static std::optional<Session> fromJson(const QJsonObject& json, qint64 nowSecs);
    [[nodiscard]] QJsonObject toJson() const;
    [[nodiscard]] bool expiresWithin(qint64 seconds, qint64 nowSecs) const {
        return expiresAt - nowSecs <= seconds;
    }
    bool operator==(const Session&) const = default;
};

// The result of sign-in and sign-up: a session when one was opened, and the
// user (sign-up with pending confirmation gives a user without a session).
struct AuthResponse {
    std::optional<Session> session;
    std::optional<AuthUser> user;
};

// The payload of a JWT, without checking its signature.
[[nodiscard]] std::optional<QJsonObject> decodeJwtPayload(const QString& token);

} // namespace brinka
