import QtQuick
import Velmorant

// The fault form's photo row: each photo 96 by 96 with a remove button, then the "Add photo" tile.
// The page owns the list; `added` and `removed(index)` ask it to change.
Item {
    id: picker
    property var photos: []
    signal addRequested()
    signal removed(int index)

    implicitHeight: 96
    implicitWidth: 320

    ListView {
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: picker.photos
        delegate: Item {
            required property string modelData
            required property int index
            width: 96
            height: 96
            objectName: "faultPhoto_" + index
            PhotoThumbnail {
                anchors.fill: parent
                source: modelData
            }
            Rectangle {
                objectName: "faultPhotoRemove_" + index
                width: 28
                height: 28
                radius: 14
                anchors.top: parent.top
                anchors.right: parent.right
                anchors.margins: 4
                color: AppTheme.withAlpha(AppTheme.colors.inverseSurface, 0.8)
                opacity: picker.enabled ? 1 : 0.38
                Accessible.role: Accessible.Button
                Accessible.name: Localization.texts.reportFaultRemovePhoto
                AppIcon { anchors.centerIn: parent; name: "close"; size: 18; color: AppTheme.colors.onInverseSurface }
                TapHandler { enabled: picker.enabled; onTapped: picker.removed(index) }
            }
        }
        footer: Item {
            width: 96 + 8
            height: 96
            Rectangle {
                objectName: "faultPhotoAdd"
                x: picker.photos.length > 0 ? 8 : 0
                width: 96
                height: 96
                radius: 12
                color: "transparent"
                border.width: 1
                border.color: AppTheme.colors.outline
                opacity: picker.enabled ? 1 : 0.38
                Accessible.role: Accessible.Button
                Accessible.name: Localization.texts.photoAdd
                Column {
                    anchors.centerIn: parent
                    spacing: 4
                    AppIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "add_a_photo"; color: AppTheme.colors.primary }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: Localization.texts.photoAdd
                        font: AppTheme.labelSmall
                        color: AppTheme.colors.primary
                    }
                }
                TapHandler { enabled: picker.enabled; onTapped: picker.addRequested() }
            }
        }
    }
}
