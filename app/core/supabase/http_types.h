#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <utility>

namespace brinka {

enum class BackendService { auth, rest, storage };

// One request to the backend, before the common headers are added.
struct HttpRequest {
    QByteArray method = "GET";
    QString path;                             // below the project address, e.g. "/rest/v1/items"
    QList<std::pair<QString, QString>> query; // decoded values; encoded when sent
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // "a=1&b=%2A" with every value percent-encoded.
    [[nodiscard]] QString encodedQuery() const;
    [[nodiscard]] QByteArray header(const QByteArray& name) const;
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QDateTime serverDate;    // the Date header, invalid when absent
    QByteArray contentRange; // "0-999/2500", "*/0"; empty when absent
};

// Throws the error kind of `service` built from an error response.
[[noreturn]] void throwBackendError(BackendService service, const HttpResponse& response);

} // namespace brinka
