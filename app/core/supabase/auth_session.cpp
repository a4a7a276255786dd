/*
 * Turns the auth server's JSON into Session and AuthUser and back, names the auth events and reads
 * the claims of a token. Session::fromJson relies on AuthUser::fromJson and gives nothing at all
 * when the user is unusable. Session::toJson writes the keys that fromJson reads, so a stored
 * session can be loaded again.
 */
#include "core/supabase/auth_session.h"

#include <QJsonDocument>
#include <QStringList>

namespace brinka {

QString authEventName(AuthChangeEvent event) {
    // Without a default branch, a compiler can warn when an event is added but not named here.
    switch (event) {
    case AuthChangeEvent::initialSession:
        return QStringLiteral("initialSession");
    case AuthChangeEvent::signedIn:
        return QStringLiteral("signedIn");
    case AuthChangeEvent::signedOut:
        return QStringLiteral("signedOut");
    case AuthChangeEvent::tokenRefreshed:
        return QStringLiteral("tokenRefreshed");
    case AuthChangeEvent::userUpdated:
        return QStringLiteral("userUpdated");
    }
    return {};
}

std::optional<AuthUser> AuthUser::fromJson(const QJsonObject& json) {
    const auto id = json.value(QStringLiteral("id"));
    // The id is the one required field; a missing or odd email is simply left unset.
    if (!id.isString() || id.toString().isEmpty())
        return std::nullopt;
    AuthUser user;
    user.id = id.toString();
    const auto email = json.value(QStringLiteral("email"));
    if (email.isString())
        user.email = email.toString();
    user.userMetadata = json.value(QStringLiteral("user_metadata")).toObject();
    // Kept whole because Session::toJson writes it back, including fields not read here.
    user.raw = json;
    return user;
}

std::optional<QString> AuthUser::metadataText(const QString& key) const {
    const auto value = userMetadata.value(key);
    // Lets callers tell an absent or non-text value from text that is empty.
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<Session> Session::fromJson(const QJsonObject& json, qint64 nowSecs) {
    const auto access = json.value(QStringLiteral("access_token"));
    const auto refresh = json.value(QStringLiteral("refresh_token"));
    const auto expiresIn = json.value(QStringLiteral("expires_in"));
    // expires_in has to be a JSON number; the string "3600" is rejected.
    if (!access.isString() || !refresh.isString() || !expiresIn.isDouble())
        return std::nullopt;
    auto user = AuthUser::fromJson(json.value(QStringLiteral("user")).toObject());
    if (!user)
        return std::nullopt;
    Session session;
    session.accessToken = access.toString();
    session.refreshToken = refresh.toString();
    session.tokenType = json.value(QStringLiteral("token_type")).toString(QStringLiteral("bearer"));
    session.expiresIn = expiresIn.toInteger();
    const auto expiresAt = json.value(QStringLiteral("expires_at"));
    // The given end time wins, so loading a stored session does not prolong it. Received at 1000
    // with expires_in 3600, it ends at 4600; read again at 3000, the stored 4600 stands instead of
    // 6600.
    session.expiresAt = expiresAt.isDouble() ? expiresAt.toInteger() : nowSecs + session.expiresIn;
    session.user = *user;
    return session;
}

QJsonObject Session::toJson() const {
    return QJsonObject{
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("token_type"), tokenType},
        {QStringLiteral("expires_in"), expiresIn},
        {QStringLiteral("expires_at"), expiresAt},
        {QStringLiteral("user"), user.raw},
    };
}

// A JWT is header, payload and signature joined by dots; only the middle part is decoded, and the
// signature is not examined.
std::optional<QJsonObject> decodeJwtPayload(const QString& token) {
    const auto parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    // JWTs use the URL alphabet without padding; with the standard one, "-" and "_" would be
    // skipped and the bytes garbled.
    const auto bytes = QByteArray::fromBase64(
        parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const auto doc = QJsonDocument::fromJson(bytes);
    // Bytes that are not JSON, and JSON that is an array, end here too.
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace brinka
