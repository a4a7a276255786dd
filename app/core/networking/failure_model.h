#pragma once

#include <QString>
#include <expected>
#include <type_traits>
#include <utility>

namespace brinka {

// The error value of every backend call: a sentence shown to the user as is.
struct Failure {
    QString message;
    // The backend may take the same request later: the connection failed or
    // timed out, the server erred (5xx), or it asked us to slow down. A
    // failure that is not retryable is the backend's answer to the request
    // itself (a 4xx) and will not change by sending it again.
    bool retryable = false;
    // The backend's own error code, when it gave one (a PostgreSQL code such
    // as "23505").
    QString code = {};
    bool operator==(const Failure&) const = default;
};

// A Failure on the left or a value on the right.
template <class T> using Either = std::expected<T, Failure>;

inline std::unexpected<Failure> left(QString message) {
    return std::unexpected(Failure{std::move(message)});
}

// Runs `onLeft(failure)` or `onRight(value)`; for Either<void>, `onRight()`.
template <class T, class L, class R>
decltype(auto) fold(const Either<T>& either, L&& onLeft, R&& onRight) {
    if (!either)
        return std::forward<L>(onLeft)(either.error());
    if constexpr (std::is_void_v<T>)
        return std::forward<R>(onRight)();
    else
        return std::forward<R>(onRight)(*either);
}

} // namespace brinka
