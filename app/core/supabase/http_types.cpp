/*
 * Encodes request queries, looks up headers and turns an error response into the exception kind of
 * its service. The body is read both as JSON and as trimmed text, and the service decides which
 * JSON fields count. The text helpers report a missing field as empty, so each choice falls
 * through to the next, down to the raw body or the HTTP status.
 */
#include "core/supabase/http_types.h"

#include "core/networking/backend_errors.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

namespace brinka {

QString HttpRequest::encodedQuery() const {
    // Keys are encoded too, and a repeated key stays a pair of its own, so two "or" filters are
    // both sent. The value "eq.a&b" becomes "eq.a%26b".
    QStringList parts;
    for (const auto& [key, value] : query)
        parts.append(QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return parts.join(QLatin1Char('&'));
}

// The first match wins; an empty result can mean an absent header or an empty one.
QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

namespace {

QString textOf(const QJsonValue& value) {
    if (value.isString())
        return value.toString();
    // Codes may come as JSON numbers: 409 becomes "409".
    if (value.isDouble())
        return QString::number(value.toInteger());
    return {};
}

QString firstText(const QJsonObject& body, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QString text = textOf(body.value(QLatin1String(key)));
        if (!text.isEmpty())
            return text;
    }
    return {};
}

} // namespace

void throwBackendError(BackendService service, const HttpResponse& response) {
    // A body that is not a JSON object, such as an HTML page, gives an empty object, and the
    // message then falls back to rawText.
    const auto doc = QJsonDocument::fromJson(response.body);
    const QJsonObject body = doc.object();
    const QString statusText = QString::number(response.status);
    const QString rawText = QString::fromUtf8(response.body).trimmed();

    switch (service) {
    case BackendService::rest: {
        QString code = textOf(body.value(QStringLiteral("code")));
        QString message = textOf(body.value(QStringLiteral("message")));
        if (code.isEmpty())
            code = statusText;
        if (message.isEmpty())
            message = rawText.isEmpty() ? QStringLiteral("HTTP %1").arg(statusText) : rawText;
        throw PostgrestException(code, message, textOf(body.value(QStringLiteral("details"))),
                                 textOf(body.value(QStringLiteral("hint"))), response.status);
    }
    case BackendService::storage: {
        // The real code is the text statusCode; duplicates also come as a
        // plain 409 with a code of their own.
        QString code = firstText(body, {"statusCode"});
        // This must come before the look at "code": a 409 without statusCode gives "409" whatever
        // its "code" says, while a 400 gives its "code".
        if (code.isEmpty() && response.status == 409)
            code = statusText;
        if (code.isEmpty())
            code = firstText(body, {"code"});
        if (code.isEmpty())
            code = statusText;
        QString message = firstText(body, {"message", "error"});
        if (message.isEmpty())
            message = rawText.isEmpty() ? QStringLiteral("HTTP %1").arg(statusText) : rawText;
        throw StorageException(code, message, firstText(body, {"error"}));
    }
    case BackendService::auth: {
        QString message = firstText(body, {"msg", "message", "error_description", "error"});
        if (message.isEmpty())
            message = rawText.isEmpty() ? QStringLiteral("HTTP %1").arg(statusText) : rawText;
        // Only a text "code" is an error code here; a numeric one is passed over for error_code,
        // then error.
        const QString errorCode = body.value(QStringLiteral("code")).isString()
                                      ? body.value(QStringLiteral("code")).toString()
                                      : firstText(body, {"error_code", "error"});
        throw AuthException(statusText, message, errorCode);
    }
    }
    throw std::logic_error("unknown backend service");
}

} // namespace brinka
