pragma Singleton
import QtQuick
import Brinka.Core

// Translation lookup for the views: Tr.t("key") or Tr.t("key", [args]).
// Bindings that call it read `lang`, so they follow a language switch.
QtObject {
    readonly property string lang: LanguageManager.lang

    function t(key, args) {
        const list = args === undefined ? [] : (Array.isArray(args) ? args : [args])
        return Translations.lookup(lang, key, list)
    }
}
