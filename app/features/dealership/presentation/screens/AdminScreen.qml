import QtQuick
import Velmorant

// The administration hub: four entries for administrators, a notice for everyone else.
AdminPage {
    id: page
    objectName: "adminScreen"
    title: Localization.texts.moreAdministration
    backLocation: "/staff/more"

    AdminScreenModel {
        id: viewModel
        active: page.visible
    }

    Text {
        objectName: "adminOnlyNotice"
        visible: !viewModel.isAdmin
        width: parent.width
        topPadding: 48
        horizontalAlignment: Text.AlignHCenter
        text: Localization.texts.adminOnlyAdmins
        font: AppTheme.bodyLarge
        color: AppTheme.colors.onSurfaceVariant
        wrapMode: Text.Wrap
    }
    Repeater {
        model: viewModel.entries
        AppListRow {
            required property var modelData
            objectName: "adminEntry_" + modelData.route.split("/").pop()
            width: parent.width
            implicitHeight: modelData.lines === 3 ? 88 : 72
            text: modelData.title
            subtitle: modelData.subtitle
            leadingIconName: modelData.icon
            trailingIconName: "chevron_right"
            onClicked: viewModel.open(modelData.route)
        }
    }
}
