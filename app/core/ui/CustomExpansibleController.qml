import QtQuick

// The handle a CustomExpansible and its owner share. Before an expansible
// listens, toggle, expand and collapse do nothing.
QtObject {
    property bool isExpanded: false

    // Asks the expansible to toggle.
    signal toggleRequested()

    function toggle() {
        toggleRequested()
    }
    function expand() {
        if (!isExpanded)
            toggleRequested()
    }
    function collapse() {
        if (isExpanded)
            toggleRequested()
    }
}
