import QtQuick
import Velmorant

// The alert list: newest first, unread ones in bold with the icon in the primary colour.
AppScaffold {
    id: page
    objectName: "notificationsScreen"
    title: Localization.texts.alertsScreenTitle
    scrollTarget: body.item && body.item.list ? body.item.list : null

    NotificationsScreenModel {
        id: viewModel
        active: page.visible
    }

    actions: [
        AppButton {
            objectName: "markAllReadButton"
            variant: "text"
            visible: viewModel.showMarkAllRead
            text: Localization.texts.alertsMarkAllRead
            onClicked: viewModel.markAllRead()
        }
    ]

    AsyncView {
        id: body
        anchors.fill: parent
        screenModel: viewModel
        builder: viewModel.empty ? emptyView : listView
    }

    Component {
        id: emptyView
        EmptyState {
            objectName: "notificationsEmpty"
            iconName: "notifications_none"
            title: Localization.texts.alertsEmptyTitle
            message: Localization.texts.alertsEmptyMessage
        }
    }

    Component {
        id: listView
        Item {
            property alias list: alertList
            ListView {
                id: alertList
                objectName: "notificationsList"
                anchors.fill: parent
                clip: true
                model: viewModel.alerts
                delegate: Column {
                    required property string documentId
                    required property var item
                    required property int index
                    width: alertList.width
                    AppListRow {
                        objectName: "alertRow_" + documentId
                        width: parent.width
                        text: item.title
                        subtitle: item.body
                        trailingText: item.date
                        emphasized: item.unread
                        leadingIconName: item.iconName
                        leadingIconColor: item.unread ? AppTheme.colors.primary : AppTheme.colors.outline
                        onClicked: viewModel.open(documentId)
                    }
                    AppDivider {
                        width: parent.width
                        visible: index < alertList.count - 1
                    }
                }
            }
        }
    }
}
