import QtQuick
import QtQuick.Layouts
import Velmorant

// The sheet in which staff pick the vehicle a link request names; closes with the chosen vehicle.
// Its search starts as the request's plate while the bar starts empty.
AdaptiveSheetBody {
    id: body
    property var sheet
    property string plate
    initialFraction: 0.85
    builder: Component {
        ColumnLayout {
            spacing: 8
            VehicleMatchSheetModel {
                id: matcher
                plate: body.plate
            }
            Text {
                Layout.fillWidth: true
                Layout.topMargin: 16
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                text: Localization.texts.linkMatchTitle
                font: AppTheme.titleLarge
                color: AppTheme.colors.onSurface
                wrapMode: Text.Wrap
            }
            AppTextField {
                objectName: "vehicleMatchSearch"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                leadingIconName: "search"
                placeholderText: Localization.texts.customersSearchHint
                inputMethodHints: Qt.ImhNoPredictiveText
                onTextChanged: matcher.search = text
            }
            Text {
                objectName: "vehicleMatchEmpty"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 24
                visible: matcher.empty
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: Localization.texts.linkMatchNone
                font: AppTheme.bodyMedium
                color: AppTheme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            ListView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: !matcher.empty
                clip: true
                spacing: 8
                bottomMargin: 16
                model: matcher.vehicles
                delegate: VehicleTile {
                    required property string documentId
                    required property var item
                    objectName: "vehicleMatch_" + documentId
                    x: 16
                    width: ListView.view.width - 32
                    tile: item
                    onTapped: body.sheet.close(matcher.vehicle(documentId))
                }
            }
        }
    }
}
