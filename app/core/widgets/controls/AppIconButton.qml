import QtQuick
import QtQuick.Templates as T
import Velmorant

// An icon-only button: "standard" (default), "filled", "tonal" or "outlined". `toolTip` is shown
// on hover and read by assistive technology.
T.Button {
    id: control
    property string iconName
    property string variant: "standard"
    property bool filledIcon: false
    property string toolTip: ""
    property color iconColor: !enabled ? AppTheme.withAlpha(AppTheme.colors.onSurface, 0.38)
        : variant === "filled" ? AppTheme.colors.onPrimary
        : variant === "tonal" ? AppTheme.colors.onSecondaryContainer : AppTheme.colors.onSurfaceVariant

    implicitWidth: 40
    implicitHeight: 40
    padding: 8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: toolTip !== "" ? toolTip : iconName

    contentItem: AppIcon {
        name: control.iconName
        filled: control.filledIcon
        color: control.iconColor
    }
    background: StateLayer {
        radius: width / 2
        container: control.variant === "filled" ? AppTheme.colors.primary
            : control.variant === "tonal" ? AppTheme.colors.secondaryContainer : "transparent"
        content: control.iconColor
        hovered: control.hovered
        pressed: control.down
        border.width: control.variant === "outlined" || control.visualFocus ? 1 : 0
        border.color: control.visualFocus ? AppTheme.colors.primary : AppTheme.colors.outline
    }

    AppToolTip {
        objectName: "iconButtonToolTip"
        text: control.toolTip
    }
}
