#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

namespace brinka {

// The error kinds the backend client throws; the call wrapper maps each to a
// Failure by kind.

// A table or procedure error reported by PostgREST.
class PostgrestException : public std::runtime_error {
public:
    PostgrestException(QString code, QString message, QString details = {}, QString hint = {},
                       int httpStatus = 0)
        : std::runtime_error(message.toStdString()), code(std::move(code)),
          message(std::move(message)), details(std::move(details)), hint(std::move(hint)),
          httpStatus(httpStatus) {}
    QString code;
    QString message;
    QString details;
    QString hint;
    int httpStatus;
};

// An object storage error; `statusCode` is the storage server's text code.
class StorageException : public std::runtime_error {
public:
    StorageException(QString statusCode, QString message, QString error = {})
        : std::runtime_error(message.toStdString()), statusCode(std::move(statusCode)),
          message(std::move(message)), error(std::move(error)) {}
    QString statusCode;
    QString message;
    QString error;
};

// An authentication error, from the server (with its HTTP status as text) or
// raised by the client itself (no status).
class AuthException : public std::runtime_error {
public:
    AuthException(std::optional<QString> statusCode, QString message, QString errorCode = {})
        : std::runtime_error(message.toStdString()), statusCode(std::move(statusCode)),
          message(std::move(message)), errorCode(std::move(errorCode)) {}
    std::optional<QString> statusCode;
    QString message;
    QString errorCode;
};

// The connection could not be made or broke (refused, host not found, ...).
class SocketException : public std::runtime_error {
public:
    explicit SocketException(QString message)
        : std::runtime_error(message.toStdString()), message(std::move(message)) {}
    QString message;
};

// The request took longer than its time-out.
class TimeoutException : public std::runtime_error {
public:
    explicit TimeoutException(std::optional<QString> message = std::nullopt)
        : std::runtime_error(message.value_or(QString()).toStdString()),
          message(std::move(message)) {}
    std::optional<QString> message;
};

} // namespace brinka
