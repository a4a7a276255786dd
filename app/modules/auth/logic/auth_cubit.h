#pragma once

#include "core/networking/state_handler.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace brinka {

class AuthRepo;
class ConfigsCubit;

struct AuthState {
    UiStatus status = UiStatus::initial;
    std::optional<QString> errorMessage;

    // `status` is always set; an absent message keeps the previous one.
    [[nodiscard]] AuthState copyWith(UiStatus newStatus,
                                     std::optional<QString> newMessage = std::nullopt) const {
        return {newStatus, newMessage ? newMessage : errorMessage};
    }
    bool operator==(const AuthState&) const = default;
};

// Sign-in, registration and the home page's session check.
class AuthCubit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the sign-in shell")
    Q_PROPERTY(brinka::UiStatusNs::UiStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
public:
    // Without arguments: the registry's repository and configuration.
    explicit AuthCubit(QObject* parent = nullptr);
    AuthCubit(std::shared_ptr<AuthRepo> repo, std::shared_ptr<ConfigsCubit> configs,
              QObject* parent = nullptr);
    ~AuthCubit() override;

    [[nodiscard]] const AuthState& state() const { return m_state; }
    [[nodiscard]] UiStatus status() const { return m_state.status; }
    [[nodiscard]] QString errorMessage() const { return m_state.errorMessage.value_or(QString()); }

    Q_INVOKABLE void login(const QString& email, const QString& password) {
        loginTask(email, password);
    }
    Q_INVOKABLE void registerUser(const QString& email, const QString& password,
                                  const QString& fullName) {
        registerTask(email, password, fullName);
    }
    // True once signed in (the new session moves the router on).
    QCoro::Task<bool> loginTask(QString email, QString password);
    // True once registered.
    QCoro::Task<bool> registerTask(QString email, QString password, QString fullName);
    QCoro::Task<void> validateSession();

signals:
    void statusChanged();
    void errorMessageChanged();

private:
    void publish(AuthState next);
    // A static member: the state holder may be gone when the fetch answers.
    static QCoro::Task<void> registerFetchedProfile(std::shared_ptr<AuthRepo> repo);

    std::shared_ptr<AuthRepo> m_repo;
    std::shared_ptr<ConfigsCubit> m_configs;
    AuthState m_state;
};

} // namespace brinka
