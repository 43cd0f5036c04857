import QtQuick
import QtQuick.Templates as T
import Velmorant

// A filled text field with an outlined border (rounded 12, outline variant; primary while focused,
// error colour with an error text). The label floats above the text once there is any; the
// supporting or error text sits under the field. A suffix (a currency code) may follow the text, and
// a trailing icon button (show password, clear) reports `trailingClicked`.
T.TextField {
    id: control
    property string label: ""
    property string supportingText: ""
    property string errorText: ""
    property string leadingIconName: ""
    property string trailingIconName: ""
    property string trailingToolTip: ""
    property string suffixText: ""
    signal trailingClicked()
    readonly property bool hasError: errorText !== ""
    readonly property bool floated: activeFocus || text !== "" || preeditText !== ""
    readonly property real fieldHeight: AppTheme.fieldHeight
    readonly property real belowHeight: below.text !== "" ? below.implicitHeight + 4 : 0

    implicitWidth: 280
    implicitHeight: fieldHeight + belowHeight
    leftPadding: leadingIconName !== "" ? 52 : 16
    rightPadding: 16 + (trailingIconName !== "" ? 40 : 0) + (suffixText !== "" ? suffix.implicitWidth + 8 : 0)
    topPadding: label !== "" ? 24 : 16
    bottomPadding: (label !== "" ? 8 : 16) + belowHeight
    verticalAlignment: TextInput.AlignVCenter
    font: AppTheme.bodyLarge
    color: enabled ? AppTheme.colors.onSurface : AppTheme.withAlpha(AppTheme.colors.onSurface, 0.38)
    selectionColor: AppTheme.withAlpha(AppTheme.colors.primary, 0.4)
    selectedTextColor: AppTheme.colors.onSurface
    placeholderTextColor: AppTheme.colors.onSurfaceVariant
    hoverEnabled: true
    // A field not being edited shows its text from the start; the cursor is left where it was.
    autoScroll: activeFocus

    Text {
        id: placeholder
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        elide: Text.ElideRight
        height: control.fieldHeight - control.topPadding - (control.label !== "" ? 8 : 16)
        verticalAlignment: Text.AlignVCenter
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        visible: control.text === "" && control.preeditText === "" && (control.floated || control.label === "")
    }

    Text {
        id: suffix
        objectName: "textFieldSuffix"
        visible: control.suffixText !== ""
        x: control.width - control.rightPadding + 8
        y: control.topPadding
        height: control.fieldHeight - control.topPadding - (control.label !== "" ? 8 : 16)
        verticalAlignment: Text.AlignVCenter
        text: control.suffixText
        font: control.font
        color: AppTheme.colors.onSurfaceVariant
    }
    AppIconButton {
        objectName: "textFieldTrailing"
        visible: control.trailingIconName !== ""
        x: control.width - width - 4
        y: (control.fieldHeight - height) / 2
        iconName: control.trailingIconName
        toolTip: control.trailingToolTip
        focusPolicy: Qt.NoFocus
        onClicked: control.trailingClicked()
    }

    background: Item {
        implicitWidth: 280
        implicitHeight: AppTheme.fieldHeight

        StateLayer {
            id: box
            width: parent.width
            height: control.fieldHeight
            radius: AppTheme.fieldRadius
            container: AppTheme.colors.surfaceContainerHighest
            content: AppTheme.colors.onSurface
            hovered: control.hovered && !control.activeFocus
            opacity: control.enabled ? 1 : 0.38
            border.width: control.activeFocus ? 2 : 1
            border.color: control.hasError ? AppTheme.colors.error
                : control.activeFocus ? AppTheme.colors.primary : AppTheme.colors.outlineVariant
        }
        AppIcon {
            name: control.leadingIconName
            x: 12
            anchors.verticalCenter: box.verticalCenter
            color: AppTheme.colors.onSurfaceVariant
        }
        // A label longer than the field is cut at its end; it never runs past the field's padding.
        Text {
            objectName: "textFieldLabel"
            text: control.label
            x: control.leftPadding
            width: control.width - control.leftPadding - control.rightPadding
            elide: Text.ElideRight
            y: control.floated ? 8 : (control.fieldHeight - height) / 2
            font: control.floated ? AppTheme.bodySmall : AppTheme.bodyLarge
            color: control.hasError ? AppTheme.colors.error
                : control.activeFocus ? AppTheme.colors.primary : AppTheme.colors.onSurfaceVariant
            Behavior on y { NumberAnimation { duration: 120 } }
        }
        Text {
            id: below
            x: 16
            y: control.fieldHeight + 4
            width: parent.width - 32
            text: control.hasError ? control.errorText : control.supportingText
            font: AppTheme.bodySmall
            wrapMode: Text.Wrap
            color: control.hasError ? AppTheme.colors.error : AppTheme.colors.onSurfaceVariant
        }
    }
}
