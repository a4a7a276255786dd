import QtQuick
import Brinka.Collections

// The gap under an expanded row that has no children.
Item {
    implicitHeight: 8
}
