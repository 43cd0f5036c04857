import QtQuick
import Velmorant

// The owner "More" hub: the profile card, the points at the first vehicle's workshop, then alerts,
// settings and sign-out.
AppScaffold {
    id: page
    objectName: "ownerMoreScreen"
    title: Localization.texts.moreTitle
    scrollTarget: flick

    OwnerMoreScreenModel {
        id: viewModel
        active: page.visible
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 16
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: Math.min(flick.width, 720)
            x: (flick.width - width) / 2

            AppCard {
                objectName: "profileCard"
                x: 16
                width: parent.width - 32
                Column {
                    width: parent.width
                    spacing: 4
                    SectionLabel { text: Localization.texts.moreYourProfile }
                    Text {
                        objectName: "profileName"
                        width: parent.width
                        text: viewModel.displayName
                        font: AppTheme.titleLarge
                        color: AppTheme.colors.onSurface
                        wrapMode: Text.Wrap
                    }
                    Text {
                        visible: viewModel.phone !== ""
                        text: viewModel.phone
                        font: AppTheme.bodyMedium
                        color: AppTheme.colors.onSurfaceVariant
                    }
                    Text {
                        objectName: "profileVehicles"
                        text: viewModel.vehiclesText
                        font: AppTheme.bodyMedium
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
            }
            AppListRow {
                objectName: "loyaltyRow"
                visible: viewModel.showLoyalty
                width: parent.width
                text: Localization.texts.moreYourPoints
                subtitle: viewModel.pointsText
                leadingIconName: "card_giftcard"
            }
            HubTiles { width: parent.width }
        }
    }
}
