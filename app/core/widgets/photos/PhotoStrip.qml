import QtQuick
import Velmorant

// A row of square photo thumbnails with optional add and remove actions (set by the page in
// `actions`). With nothing to show and nothing to add it reads "No photos".
Item {
    id: root
    property alias photos: strip.photos
    property alias actions: strip.actions
    property color backdrop: AppTheme.colors.surface
    readonly property alias model: strip

    implicitWidth: strip.showsEmptyText ? emptyText.implicitWidth : 96 * 4
    implicitHeight: strip.showsEmptyText ? emptyText.implicitHeight : 96

    PhotoStripModel {
        id: strip
    }

    Text {
        id: emptyText
        objectName: "photoStripEmpty"
        visible: strip.showsEmptyText
        text: Localization.texts.photoStripEmpty
        font: AppTheme.bodyMedium
        color: AppTheme.colors.onSurfaceVariant
    }

    ListView {
        id: row
        objectName: "photoStripRow"
        anchors.fill: parent
        visible: !strip.showsEmptyText
        orientation: ListView.Horizontal
        spacing: 0
        clip: true
        model: strip.photos
        delegate: Item {
            required property string modelData
            required property int index
            width: 96 + 8
            height: 96
            PhotoThumbnail {
                objectName: "photoThumbnail" + index
                width: 96
                height: 96
                source: modelData
                backdrop: root.backdrop
                onTapped: viewerComponent.createObject(root, { source: modelData }).open()
            }
            // The remove button, 2 px from the top-right corner.
            Rectangle {
                objectName: "photoRemove" + index
                visible: strip.canRemove
                width: 24
                height: 24
                radius: 12
                x: 96 - width - 2
                y: 2
                color: AppTheme.colors.surface
                AppIcon {
                    anchors.centerIn: parent
                    name: "close"
                    size: 14
                }
                // It holds the press, so the photo beneath does not tap too and open the viewer.
                TapHandler {
                    gesturePolicy: TapHandler.WithinBounds
                    onTapped: strip.removePhoto(modelData)
                }
            }
        }
        footer: Rectangle {
            id: addButton
            objectName: "photoStripAdd"
            visible: strip.canAdd
            width: visible ? 96 : 0
            height: 96
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: AppTheme.colors.outlineVariant
            Column {
                anchors.centerIn: parent
                spacing: 4
                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: !strip.busy
                    name: "add_a_photo"
                    color: AppTheme.colors.primary
                }
                AppProgressIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: strip.busy
                    running: visible
                    implicitWidth: 20
                    implicitHeight: 20
                    padding: 0
                }
                Text {
                    objectName: "photoStripAddLabel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: strip.busy ? Localization.texts.photoUploading : Localization.texts.photoAdd
                    font: AppTheme.labelSmall
                    color: strip.busy ? AppTheme.colors.onSurfaceVariant : AppTheme.colors.primary
                }
            }
            TapHandler {
                enabled: !strip.busy
                onTapped: strip.addPhoto()
            }
        }
    }

    // With a camera the source sheet asks first; this build has none, so it never opens.
    Connections {
        target: strip.sourceSheet
        function onOpened() {
            AdaptiveSheets.showAdaptiveSheet(root, sourceSheetComponent, 520).then(choice => {
                if (choice === undefined)
                    strip.sourceSheet.dismiss();
                else
                    strip.sourceSheet.choose(choice);
            });
        }
    }
    Component {
        id: sourceSheetComponent
        PhotoSourceSheet {}
    }
    Component {
        id: viewerComponent
        PhotoViewer {}
    }
}
