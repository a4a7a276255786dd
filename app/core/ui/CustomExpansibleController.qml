import QtQuick
import Brinka.Core

// The handle a CustomExpansible and its owner share. Before an expansible
// has registered, toggle, expand and collapse do nothing.
QtObject {
    property bool isExpanded: false
    property var toggleAction: null

    function toggle() {
        if (toggleAction)
            toggleAction()
    }
    function expand() {
        if (toggleAction && !isExpanded)
            toggleAction()
    }
    function collapse() {
        if (toggleAction && isExpanded)
            toggleAction()
    }
}
