import QtQuick
import QtQuick.Templates as T
import Velmorant

// A multi-line text field in the look of AppTextField: at least `minimumLines` lines high, growing
// with its text, the label floating above the text once there is any, the supporting (up to two
// lines) or error text under the box. Sentences start with a capital on keyboards that offer it.
T.TextArea {
    id: control
    property string label: ""
    property string supportingText: ""
    property string errorText: ""
    property int minimumLines: 3
    readonly property bool hasError: errorText !== ""
    readonly property bool floated: activeFocus || text !== "" || preeditText !== ""
    readonly property real lineHeight: (font.pixelSize > 0 ? font.pixelSize : 16) * 1.5
    readonly property real boxHeight: Math.max(minimumLines * lineHeight, contentHeight) + topPadding + 8
    readonly property real belowHeight: below.text !== "" ? below.implicitHeight + 4 : 0

    implicitWidth: 280
    implicitHeight: boxHeight + belowHeight
    leftPadding: 16
    rightPadding: 16
    topPadding: label !== "" ? 28 : 16
    bottomPadding: 8 + belowHeight
    wrapMode: TextEdit.Wrap
    inputMethodHints: Qt.ImhNone
    font: AppTheme.bodyLarge
    color: enabled ? AppTheme.colors.onSurface : AppTheme.withAlpha(AppTheme.colors.onSurface, 0.38)
    selectionColor: AppTheme.withAlpha(AppTheme.colors.primary, 0.4)
    selectedTextColor: AppTheme.colors.onSurface
    placeholderTextColor: AppTheme.colors.onSurfaceVariant
    hoverEnabled: true

    background: Item {
        implicitWidth: 280
        implicitHeight: control.boxHeight

        StateLayer {
            id: box
            width: parent.width
            height: control.boxHeight
            radius: AppTheme.fieldRadius
            container: AppTheme.colors.surfaceContainerHighest
            content: AppTheme.colors.onSurface
            hovered: control.hovered && !control.activeFocus
            opacity: control.enabled ? 1 : 0.38
            border.width: control.activeFocus ? 2 : 1
            border.color: control.hasError ? AppTheme.colors.error
                : control.activeFocus ? AppTheme.colors.primary : AppTheme.colors.outlineVariant
        }
        Text {
            text: control.label
            x: control.leftPadding
            y: control.floated ? 8 : control.topPadding - 12
            font: control.floated ? AppTheme.bodySmall : AppTheme.bodyLarge
            color: control.hasError ? AppTheme.colors.error
                : control.activeFocus ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
            Behavior on y { NumberAnimation { duration: 120 } }
        }
        Text {
            id: below
            x: 16
            y: control.boxHeight + 4
            width: parent.width - 32
            text: control.hasError ? control.errorText : control.supportingText
            font: AppTheme.bodySmall
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: control.hasError ? AppTheme.colors.error : AppTheme.colors.onSurfaceVariant
        }
    }
}
