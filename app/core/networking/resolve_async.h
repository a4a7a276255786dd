#pragma once

#include "core/networking/backend_errors.h"
#include "core/networking/failure_model.h"
#include "core/networking/supabase_error_handler.h"

#include <QCoroTask>
#include <exception>
#include <type_traits>

namespace brinka {

// Runs one backend operation and returns its value, or the Failure that the
// error handler picks for whatever it threw. Never throws.
//
// The action is taken by reference and must outlive the returned task: await
// the task in the same expression that makes the action. (Taking a lambda
// with by-value captures by value here makes g++ 12 destroy the captures
// twice.)
template <class Action>
auto resolveSupabaseAsync(Action&& action)
    -> QCoro::Task<Either<typename std::invoke_result_t<Action>::value_type>> {
    using T = typename std::invoke_result_t<Action>::value_type;
    const auto& handler = SupabaseErrorHandler::instance();
    std::optional<Failure> failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await action();
            co_return Either<void>{};
        } else {
            co_return Either<T>{co_await action()};
        }
    } catch (const PostgrestException& e) {
        failure = handler.handlePostgrestError(e);
    } catch (const StorageException& e) {
        failure = handler.handleStorageError(e);
    } catch (const AuthException& e) {
        failure = handler.handleAuthError(e);
    } catch (const SocketException& e) {
        failure = handler.handleSocketError(e);
    } catch (const TimeoutException& e) {
        failure = handler.handleTimeoutError(e);
    } catch (const std::exception& e) {
        failure = handler.handleUnexpectedError(QString::fromUtf8(e.what()));
    } catch (...) {
        failure = handler.handleUnexpectedError(QStringLiteral("unknown error"));
    }
    co_return std::unexpected(*failure);
}

} // namespace brinka
