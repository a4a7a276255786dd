import QtQuick
import Qt5Compat.GraphicalEffects
import Brinka.Core

// A chosen or stored image covering its area (a circle for avatars), with
// the uploading and error veils and the delete button.
Item {
    id: root

    property string source
    property bool avatar: false
    property int status: FileStatus.None
    readonly property bool shaders: GraphicsInfo.api !== GraphicsInfo.Software
    readonly property real cornerRadius: avatar ? width / 2 : 12

    signal removeClicked()

    Image {
        id: image
        anchors.fill: parent
        source: root.source
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        visible: !root.shaders
    }
    Rectangle {
        id: mask
        anchors.fill: parent
        radius: root.cornerRadius
        visible: false
    }
    OpacityMask {
        anchors.fill: parent
        visible: root.shaders
        source: image
        maskSource: mask
    }
    Rectangle {
        anchors.fill: parent
        radius: root.cornerRadius
        color: "transparent"
        border.width: 1
        border.color: AppColors.faintBorder
    }
    Rectangle {
        objectName: "uploadingVeil"
        anchors.fill: parent
        radius: root.cornerRadius
        visible: root.status === FileStatus.Uploading
        color: Qt.rgba(0, 0, 0, 0.55)
        Spinner {
            anchors.centerIn: parent
            width: 28
            height: 28
            color: "white"
        }
    }
    Rectangle {
        objectName: "errorVeil"
        anchors.fill: parent
        radius: root.cornerRadius
        visible: root.status === FileStatus.Error
        color: Qt.rgba(0, 0, 0, 0.6)
        Column {
            anchors.centerIn: parent
            width: parent.width - 16
            spacing: 6
            SvgIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 28
                path: "assets/icons/circle-x.svg"
                color: "#FF6B6B"
            }
            AppText {
                objectName: "uploadErrorText"
                width: parent.width
                visible: !root.avatar
                horizontalAlignment: Text.AlignHCenter
                text: Tr.t("upload_failed_retry")
                color: "white"
                textStyle: AppTextStyles.body
            }
        }
    }
    ActionButton {
        objectName: "removeImageButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: root.avatar ? 0 : 8
        visible: root.status !== FileStatus.Uploading
        iconPath: "assets/icons/delete.svg"
        iconColor: AppColors.danger
        onTapped: root.removeClicked()
    }
}
