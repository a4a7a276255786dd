import QtQuick
import Brinka.Core
import Brinka.App

// A row of colour swatches; `selectedColor` is a palette key such as
// "#FF6B6B", or empty for none.
Item {
    id: root

    property string selectedColor: ""
    signal colorChosen(string color)
}
