import QtQuick
import QtQuick.Templates as T
import Velmorant

// A multi-line field in the look of AppTextField, `lines` lines high (it grows with its text), the
// label floating above the text once there is any, the supporting or error text under the box.
T.TextArea {
    id: control
    property string label: ""
    property string supportingText: ""
    property string errorText: ""
    property int lines: 3
    readonly property bool floated: activeFocus || text !== "" || preeditText !== ""
    readonly property real lineHeight: (font.pixelSize > 0 ? font.pixelSize : 16) * 1.5
    readonly property real boxHeight: Math.max(lines * lineHeight, contentHeight) + topPadding + 8
    readonly property real belowHeight: below.text !== "" ? below.implicitHeight + 4 : 0

    implicitWidth: 280
    implicitHeight: boxHeight + belowHeight
    leftPadding: 16
    rightPadding: 16
    topPadding: label !== "" ? 28 : 16
    bottomPadding: 8 + belowHeight
    wrapMode: TextEdit.Wrap
    font: AppTheme.bodyLarge
    color: enabled ? AppTheme.colors.onSurface : AppTheme.withAlpha(AppTheme.colors.onSurface, 0.38)
    selectionColor: AppTheme.withAlpha(AppTheme.colors.primary, 0.4)
    selectedTextColor: AppTheme.colors.onSurface
    hoverEnabled: true

    background: Item {
        Rectangle {
            width: parent.width
            height: control.boxHeight
            radius: 12
            color: AppTheme.colors.surfaceContainerHighest
            border.width: control.activeFocus ? 2 : 1
            border.color: control.errorText !== "" ? AppTheme.colors.error
                : control.activeFocus ? AppTheme.colors.primary : AppTheme.colors.outlineVariant
        }
        Text {
            x: 16
            y: control.floated ? 8 : 16
            text: control.label
            font: control.floated ? AppTheme.bodySmall : AppTheme.bodyLarge
            color: control.errorText !== "" ? AppTheme.colors.error
                : control.activeFocus ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
        }
        Text {
            id: below
            y: control.boxHeight + 4
            x: 16
            width: parent.width - 32
            text: control.errorText !== "" ? control.errorText : control.supportingText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: AppTheme.bodySmall
            color: control.errorText !== "" ? AppTheme.colors.error : AppTheme.colors.onSurfaceVariant
        }
    }
}
