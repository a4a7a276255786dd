#pragma once

#include "core/networking/state_handler.h"
#include "core/theme/theme_manager.h"
#include "core/ui/ui_kit.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brinka {

// The enumerations as the views name them (UiStatus.Loading,
// DialogType.Warning): QML needs enumeration values that begin with a
// capital letter, so each enumeration gets a holder with such names.
class UiStatusValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(UiStatus)
    QML_UNCREATABLE("an enumeration")
public:
    enum Value {
        Initial = static_cast<int>(UiStatus::initial),
        Loading = static_cast<int>(UiStatus::loading),
        Success = static_cast<int>(UiStatus::success),
        Error = static_cast<int>(UiStatus::error)
    };
    Q_ENUM(Value)
};

// The C++ enumeration itself, known to QML only so the tooling can type the
// state holders' status properties (their values read as UiStatus above).
namespace UiStatusNsForeign {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(brinka::UiStatusNs)
QML_ANONYMOUS
} // namespace UiStatusNsForeign

class DialogTypeValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DialogType)
    QML_UNCREATABLE("an enumeration")
public:
    enum Value {
        Delete = DialogType::delete_,
        Logout = DialogType::logout,
        Success = DialogType::success,
        Error = DialogType::error,
        Warning = DialogType::warning
    };
    Q_ENUM(Value)
};

class ToastTypeValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ToastType)
    QML_UNCREATABLE("an enumeration")
public:
    enum Value {
        Success = ToastType::success,
        Warning = ToastType::warning,
        Error = ToastType::error
    };
    Q_ENUM(Value)
};

class ThemeModeValues : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ThemeMode)
    QML_UNCREATABLE("an enumeration")
public:
    enum Value { System = ThemeMode::system, Light = ThemeMode::light, Dark = ThemeMode::dark };
    Q_ENUM(Value)
};

} // namespace brinka
