import QtQuick
import QtQuick.Dialogs
import Brinka.Core

// The platform's file dialog for one image.
FileDialog {
    nameFilters: ["Images (*.jpg *.jpeg *.png *.gif *.webp *.bmp *.heic *.heif)"]
}
