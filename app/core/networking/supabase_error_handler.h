#pragma once

#include "core/networking/backend_errors.h"
#include "core/networking/failure_model.h"

namespace brinka {

// Turns each kind of backend error into the Failure shown to the user.
class SupabaseErrorHandler {
public:
    static SupabaseErrorHandler& instance();

    [[nodiscard]] Failure handlePostgrestError(const PostgrestException& error) const;
    [[nodiscard]] Failure handleStorageError(const StorageException& error) const;
    [[nodiscard]] Failure handleAuthError(const AuthException& error) const;
    [[nodiscard]] Failure handleSocketError(const SocketException& error) const;
    [[nodiscard]] Failure handleTimeoutError(const TimeoutException& error) const;
    [[nodiscard]] Failure handleUnexpectedError(const QString& errorText) const;

    // The translation key of a fixed sentence above (those that carry no
    // backend text), or an empty text for any other message.
    [[nodiscard]] static QString messageKey(const QString& message);

private:
    // The sentence for each kind; the handlers above add whether a retry may pass.
    [[nodiscard]] Failure postgrestFailure(const PostgrestException& error) const;
    [[nodiscard]] Failure storageFailure(const StorageException& error) const;
    [[nodiscard]] Failure authFailure(const AuthException& error) const;
};

} // namespace brinka
