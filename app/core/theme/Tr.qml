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
    // A failure's message in the language shown: the backend client's fixed
    // sentences are translated, any other text (the backend's own) is shown
    // as it came.
    function failure(message) {
        const key = message ? UiKit.failureKey(message) : ""
        return key !== "" ? t(key) : (message || "")
    }
    // A count written in the language's digits and grouping.
    function number(n) {
        return Number(n).toLocaleString(Qt.locale(lang), "f", 0)
    }
    // The plural category of `n` in the language shown: English has "one"
    // and "other"; Arabic "zero", "one", "two", "few" (3-10, 103-110, ...),
    // "many" (11-99, 111-199, ...) and "other".
    function pluralForm(n) {
        const count = Math.abs(Math.floor(n))
        if (lang !== "ar")
            return count === 1 ? "one" : "other"
        const rest = count % 100
        if (count === 0)
            return "zero"
        if (count === 1)
            return "one"
        if (count === 2)
            return "two"
        if (rest >= 3 && rest <= 10)
            return "few"
        if (rest >= 11)
            return "many"
        return "other"
    }
    // The text of "<key>_<form>" for the count `n`, its "{}" taking the count
    // in the language's digits (after `args`, when given); a form a language
    // does not list falls back to "<key>_other".
    function plural(key, n, args) {
        const list = []
        if (args !== undefined) {
            for (let i = 0; i < args.length; ++i)
                list.push(args[i])
        }
        list.push(number(n))
        const exact = key + "_" + pluralForm(n)
        const text = Translations.lookup(lang, exact, list)
        return text !== exact ? text : Translations.lookup(lang, key + "_other", list)
    }
}
