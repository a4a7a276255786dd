import QtQuick

// The gap under an expanded row that has no children.
Item {
    implicitHeight: 8
}
