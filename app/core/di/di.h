#pragma once

#include "modules/auth/data/user_model.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace brinka {

class SupabaseClient;

// Observable holder of the current profile; views that follow profile
// changes (the storage indicator) listen to it.
class ProfileNotifier : public QObject {
    Q_OBJECT
public:
    explicit ProfileNotifier(UserModel value, QObject* parent = nullptr)
        : QObject(parent), m_value(std::move(value)) {}

    [[nodiscard]] const UserModel& value() const { return m_value; }
    void setValue(UserModel value) {
        m_value = std::move(value);
        emit valueChanged();
    }

signals:
    void valueChanged();

private:
    UserModel m_value;
};

// Announces every replacement or removal of the registered profile, for
// views that outlive one profile notifier (the sidebar's storage indicator).
class ProfileEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void changed();
};
[[nodiscard]] ProfileEvents& profileEvents();

// Registers the lazy singletons of the app. Creates nothing.
void setupDI(std::shared_ptr<SupabaseClient> client);

void registerProfile(const UserModel& model);
void clearProfile();

// The registered profile, if any.
[[nodiscard]] std::optional<UserModel> currentProfile();
// The registered profile's id, if a profile with an id is registered.
[[nodiscard]] std::optional<QString> currentUserId();

} // namespace brinka
