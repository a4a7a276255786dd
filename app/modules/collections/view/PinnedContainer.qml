import QtQuick
import Brinka.Core
import Brinka.App

Item {
    id: root
}
