import QtQuick
import QtQuick.Templates as T
import Velmorant

// A Material 3 button: "filled" (default), "tonal", "outlined", "text" or "elevated", with an
// optional leading icon. While `busy` it is disabled and shows a 20-pixel spinner in place of its
// content, keeping its size.
T.Button {
    id: control
    property string variant: "filled"
    property string iconName: ""
    property bool busy: false

    readonly property bool hasContainer: variant === "filled" || variant === "tonal" || variant === "elevated"
    readonly property color containerColor: variant === "filled" ? AppTheme.colors.primary
        : variant === "tonal" ? AppTheme.colors.secondaryContainer
        : variant === "elevated" ? AppTheme.colors.surfaceContainerLow : "transparent"
    readonly property color contentColor: !enabled ? AppTheme.withAlpha(AppTheme.colors.onSurface, 0.38)
        : variant === "filled" ? AppTheme.colors.onPrimary
        : variant === "tonal" ? AppTheme.colors.onSecondaryContainer : AppTheme.colors.primary

    implicitWidth: Math.max(AppTheme.buttonMinWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(AppTheme.buttonMinHeight, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: variant === "text" ? 12 : (iconName !== "" ? 16 : 24)
    rightPadding: variant === "text" ? 12 : 24
    spacing: 8
    font: AppTheme.labelLarge
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    enabled: !busy

    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight

        Row {
            id: content
            anchors.centerIn: parent
            opacity: control.busy ? 0 : 1
            spacing: control.spacing
            AppIcon {
                name: control.iconName
                size: 18
                filled: true
                color: control.contentColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.text
                font: control.font
                color: control.contentColor
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
            }
        }
        AppProgressIndicator {
            objectName: "buttonSpinner"
            anchors.centerIn: parent
            width: 20
            height: 20
            padding: 0
            running: control.busy
            visible: control.busy
        }
    }

    background: Item {
        implicitWidth: AppTheme.buttonMinWidth
        implicitHeight: AppTheme.buttonMinHeight
        Elevation {
            anchors.fill: parent
            radius: AppTheme.buttonRadius
            level: control.variant === "elevated" && control.enabled ? 1 : 0
        }
        StateLayer {
            anchors.fill: parent
            radius: AppTheme.buttonRadius
            container: !control.enabled && control.hasContainer ? AppTheme.withAlpha(AppTheme.colors.onSurface, 0.12)
                                                                : control.containerColor
            content: control.contentColor
            hovered: control.hovered
            pressed: control.down
            border.width: control.variant === "outlined" || control.visualFocus ? 1 : 0
            border.color: control.visualFocus ? AppTheme.colors.primary
                : control.enabled ? AppTheme.colors.outline : AppTheme.withAlpha(AppTheme.colors.onSurface, 0.12)
        }
    }
}
