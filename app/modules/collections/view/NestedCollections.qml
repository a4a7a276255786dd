import QtQuick
import Brinka.Core
import Brinka.App

// The collection tree of the sidebar and the collections page.
Item {
    id: root

    // Shared with the category tabs: the selected tab, the add field, the
    // expanded root row.
    property NestedCollectionsController controller: null
}
