import QtQuick
import Velmorant

// Sign-out after a confirmation; dismissing the dialog keeps the user signed in. A failed
// sign-out shows its error.
AppListRow {
    id: tile
    objectName: "signOutTile"
    text: Localization.texts.signOut
    leadingIconName: "logout"
    onClicked: confirm.open()

    HubTilesModel {
        id: tilesModel
        active: tile.visible
    }
    contentItem: Row {
        spacing: 16
        AppIcon { name: "logout"; color: AppTheme.colors.error; anchors.verticalCenter: parent.verticalCenter }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: tile.text
            font: AppTheme.bodyLarge
            color: AppTheme.colors.error
        }
    }
    AppDialog {
        id: confirm
        objectName: "signOutDialog"
        title: Localization.texts.signOutQuestion
        Text {
            width: 312
            text: Localization.texts.signOutMessage
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
            color: AppTheme.colors.onSurfaceVariant
        }
        actions: [
            AppButton { variant: "text"; text: Localization.texts.dialogCancel; onClicked: confirm.reject() },
            AppButton { objectName: "signOutConfirm"; text: Localization.texts.signOut; onClicked: confirm.accept() }
        ]
        onAccepted: tilesModel.signOut()
    }
}
