import QtQuick
import Brinka.Core
import Brinka.App

// The storage used by the signed-in user, at the foot of the sidebar.
Item {
    id: root
}
