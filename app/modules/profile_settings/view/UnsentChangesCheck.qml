import QtQuick
import Brinka.Core

// Before signing out: changes of this device that have not been sent are
// lost with the local library, so the user is asked first. ask() gives a
// Promise of true (sign out) or not; with nothing waiting it gives what
// `otherwise` (a function returning such a Promise, optional) gives, else
// true.
QtObject {
    function ask(otherwise) {
        const waiting = Outbox ? Outbox.waiting : 0
        if (waiting === 0)
            return otherwise ? otherwise() : Promise.resolve(true)
        return Dialogs.showAlertDialog(DialogType.Logout, Tr.t("unsent_sign_out_title"),
                                       Tr.plural("unsent_sign_out_message", waiting), Tr.t("sign_out"))
    }
}
