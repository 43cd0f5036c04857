import QtQuick
import QtQuick.Templates as T
import Velmorant

// A drop-down in the filled text-field look: the chosen value under a floating label, a menu of
// the choices below it.
T.ComboBox {
    id: control
    property string label: ""
    property string errorText: ""
    readonly property bool hasError: errorText !== ""

    implicitWidth: 280
    implicitHeight: AppTheme.fieldHeight
    leftPadding: 16
    rightPadding: 48
    topPadding: label !== "" ? 24 : 16
    bottomPadding: label !== "" ? 8 : 16
    font: AppTheme.bodyLarge
    hoverEnabled: true

    delegate: AppMenuItem {
        required property int index
        objectName: "dropDownChoice"
        width: ListView.view ? ListView.view.width : implicitWidth
        text: control.textAt(index)
        highlighted: control.highlightedIndex === index
    }

    indicator: AppIcon {
        x: control.width - width - 12
        y: (control.height - height) / 2
        name: control.popup.visible ? "arrow_drop_up" : "arrow_drop_down"
        filled: true
        color: AppTheme.colors.onSurfaceVariant
    }

    contentItem: Text {
        text: control.displayText
        font: control.font
        color: control.enabled ? AppTheme.colors.onSurface : AppTheme.withAlpha(AppTheme.colors.onSurface, 0.38)
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: StateLayer {
        radius: AppTheme.fieldRadius
        container: AppTheme.colors.surfaceContainerHighest
        content: AppTheme.colors.onSurface
        hovered: control.hovered
        border.width: control.activeFocus || control.popup.visible ? 2 : 1
        border.color: control.hasError ? AppTheme.colors.error
            : control.activeFocus || control.popup.visible ? AppTheme.colors.primary : AppTheme.colors.outlineVariant

        Text {
            text: control.label
            x: 16
            y: 8
            font: AppTheme.bodySmall
            color: control.hasError ? AppTheme.colors.error : AppTheme.colors.onSurfaceVariant
        }
    }

    popup: T.Popup {
        y: control.height + 2
        width: control.width
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 320)
        topPadding: 8
        bottomPadding: 8
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.delegateModel
            currentIndex: control.highlightedIndex
        }
        background: Item {
            Elevation {
                anchors.fill: parent
                radius: AppTheme.menuRadius
                level: 2
            }
            Rectangle {
                anchors.fill: parent
                radius: AppTheme.menuRadius
                color: AppTheme.colors.surfaceContainer
            }
        }
    }
}
