import QtQuick
import Brinka.Core
import Brinka.Auth

// Changes made on this device for one account still wait to be sent (the
// backend ended its session): before the form signs in to, or registers,
// another account, which would discard them, the user is asked. The form is
// sent only when the user agrees.
QtObject {
    id: root

    required property AuthFormBackend form
    readonly property int waiting: Outbox ? Outbox.waiting : 0

    readonly property Binding keptBinding: Binding {
        target: root.form
        property: "keptChanges"
        value: root.waiting
    }

    readonly property Connections askFirst: Connections {
        target: root.form
        function onKeptChangesAtStake(waiting, owner) {
            const message = Tr.plural("kept_changes_at_stake", waiting) + " "
                          + Tr.t("kept_changes_owner", [owner])
            Dialogs.showAlertDialog(DialogType.Warning, Tr.t("unsent_sign_out_title"), message,
                                    Tr.t("discard")).then(agreed => {
                if (agreed === true)
                    root.form.submitDiscardingKeptChanges()
            })
        }
    }
}
