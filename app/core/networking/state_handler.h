#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace brinka {

namespace UiStatusNs {
Q_NAMESPACE
// The state of one request.
enum class UiStatus { initial = 0, loading = 1, success = 2, error = 3 };
Q_ENUM_NS(UiStatus)
} // namespace UiStatusNs
using UiStatusNs::UiStatus;

// The status of a request that delivers a list of T.
template <class T> class RequestStatus {
public:
    static RequestStatus initial() { return RequestStatus(UiStatus::initial, {}, {}); }
    static RequestStatus loading() { return RequestStatus(UiStatus::loading, {}, {}); }
    static RequestStatus success(QList<T> data) {
        return RequestStatus(UiStatus::success, {}, std::move(data));
    }
    static RequestStatus error(QString message) {
        return RequestStatus(UiStatus::error, std::move(message), {});
    }

    [[nodiscard]] UiStatus status() const { return m_status; }
    [[nodiscard]] const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    [[nodiscard]] const std::optional<QList<T>>& data() const { return m_data; }
    // Adds rows after a success's data, in place: the rows held are not
    // copied while nothing else shares them.
    void appendData(const QList<T>& more) {
        if (m_data)
            m_data->append(more);
    }

    // Runs exactly one of the four callbacks. The return type is deduced from every return
    // statement, so all four must return the same type or the call does not compile.
    template <class I, class L, class S, class E>
    decltype(auto) when(I&& onInitial, L&& onLoading, S&& onSuccess, E&& onError) const {
        switch (m_status) {
        case UiStatus::initial:
            return onInitial();
        case UiStatus::loading:
            return onLoading();
        case UiStatus::success:
            // value_or copies the list into a temporary, so onSuccess must not keep or return a
            // reference to its argument.
            return onSuccess(m_data.value_or(QList<T>{}));
        case UiStatus::error:
            // Error leaves the switch so that the function ends in a return on every path.
            break;
        }
        return onError(m_errorMessage.value_or(QString{}));
    }

    bool operator==(const RequestStatus&) const = default;

private:
    RequestStatus(UiStatus status, std::optional<QString> message, std::optional<QList<T>> data)
        : m_status(status), m_errorMessage(std::move(message)), m_data(std::move(data)) {}

    UiStatus m_status;
    std::optional<QString> m_errorMessage;
    std::optional<QList<T>> m_data;
};

} // namespace brinka
