import QtQuick
import QtQuick.Templates as T
import Velmorant

// The first question: dealership staff or vehicle owner.
Rectangle {
    id: page
    objectName: "roleSelectScreen"
    color: AppTheme.colors.surface

    RoleSelectScreenModel {
        id: viewModel
        active: page.visible
    }

    component RoleCard: T.AbstractButton {
        id: card
        property string iconName
        property string line
        width: parent.width
        implicitHeight: Math.max(52, texts.implicitHeight) + 32
        padding: 16
        hoverEnabled: true
        enabled: !viewModel.busy

        background: StateLayer {
            radius: AppTheme.cardRadius
            container: AppTheme.colors.surface
            content: AppTheme.colors.onSurface
            hovered: card.hovered
            pressed: card.down
            border.width: 1
            border.color: AppTheme.colors.outlineVariant
            opacity: card.enabled ? 1 : 0.5
        }
        contentItem: Item {
            Rectangle {
                id: badge
                width: 52
                height: 52
                radius: 26
                anchors.verticalCenter: parent.verticalCenter
                color: AppTheme.colors.primaryContainer
                AppIcon {
                    anchors.centerIn: parent
                    name: card.iconName
                    color: AppTheme.colors.onPrimaryContainer
                }
            }
            Column {
                id: texts
                anchors.left: badge.right
                anchors.leftMargin: 16
                anchors.right: chevron.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Text {
                    width: parent.width
                    text: card.text
                    font.family: AppTheme.titleMedium.family
                    font.pixelSize: AppTheme.titleMedium.pixelSize
                    font.weight: Font.DemiBold
                    color: AppTheme.colors.onSurface
                    wrapMode: Text.Wrap
                }
                Text {
                    width: parent.width
                    text: card.line
                    font: AppTheme.bodySmall
                    color: AppTheme.colors.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
            }
            AppIcon {
                id: chevron
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_right"
                color: AppTheme.colors.onSurfaceVariant
            }
        }
    }

    ScrollingForm {
        centered: true

        Column {
            id: content
            width: parent.width
            spacing: 16

            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "car_repair"
                size: 64
                filled: true
                color: AppTheme.colors.primary
            }
            Text {
                width: parent.width
                text: Localization.texts.roleQuestion
                font.family: AppTheme.headlineSmall.family
                font.pixelSize: AppTheme.headlineSmall.pixelSize
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: AppTheme.colors.onSurface
            }
            Text {
                width: parent.width
                text: Localization.texts.roleChangeLater
                font: AppTheme.bodyMedium
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: AppTheme.colors.onSurfaceVariant
                bottomPadding: 8
            }
            RoleCard {
                objectName: "roleStaffCard"
                iconName: "storefront"
                text: Localization.texts.roleStaffTitle
                line: Localization.texts.roleStaffLine
                onClicked: viewModel.choose(true)
            }
            RoleCard {
                objectName: "roleOwnerCard"
                iconName: "directions_car"
                text: Localization.texts.roleOwnerTitle
                line: Localization.texts.roleOwnerLine
                onClicked: viewModel.choose(false)
            }
            AppProgressIndicator {
                objectName: "roleSpinner"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 20
                height: 20
                padding: 0
                running: viewModel.busy
                visible: viewModel.busy
            }
        }
    }
}
