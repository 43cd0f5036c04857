import QtQuick
import Velmorant

// A stored vehicle label on one line: where the room runs out the vehicle's name gives way (elides)
// and the plate after it always shows whole.
Item {
    id: label
    property string text
    property font font: AppTheme.bodyLarge
    property color color: AppTheme.colors.onSurface
    property int renderType: Text.QtRendering
    // Whether the name is cut short; the plate never is.
    readonly property bool truncated: name.truncated
    readonly property real gap: name.text !== "" ? space.advanceWidth : 0

    implicitWidth: name.implicitWidth + gap + plate.implicitWidth
    implicitHeight: Math.max(name.implicitHeight, plate.implicitHeight)

    TextMetrics {
        id: space
        font: label.font
        text: " "
    }
    Text {
        id: name
        objectName: "vehicleLabelName"
        width: Math.max(0, Math.min(implicitWidth, label.width - label.gap - plate.implicitWidth))
        height: label.height
        verticalAlignment: Text.AlignVCenter
        text: VehicleLabelSplit.name(label.text)
        textFormat: Text.PlainText
        font: label.font
        color: label.color
        renderType: label.renderType
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        id: plate
        objectName: "vehicleLabelPlate"
        x: name.width + label.gap
        height: label.height
        verticalAlignment: Text.AlignVCenter
        text: VehicleLabelSplit.plate(label.text)
        textFormat: Text.PlainText
        font: label.font
        color: label.color
        renderType: label.renderType
    }
}
