import QtQuick
import Velmorant

// The two photo sources: camera (0) and gallery (1); closes the sheet with the one tapped.
Column {
    property var sheet
    width: parent ? parent.width : 320
    AppListRow {
        objectName: "photoSourceCamera"
        width: parent.width
        leadingIconName: "photo_camera"
        text: Localization.texts.photoTakePhoto
        onClicked: sheet.close(0)
    }
    AppListRow {
        objectName: "photoSourceGallery"
        width: parent.width
        leadingIconName: "photo_library"
        text: Localization.texts.photoChooseFromGallery
        onClicked: sheet.close(1)
    }
}
