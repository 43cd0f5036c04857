import QtQuick
import QtQuick.Templates as T
import Velmorant

// The user's conversations, most recently active first; bold with a badge while unread.
AppScaffold {
    id: page
    objectName: "inboxScreen"
    // The conversation open beside the list on two panes; none while nothing is open.
    property var chatId
    title: Localization.texts.inboxTitle
    scrollTarget: body.item && body.item.list ? body.item.list : null

    InboxScreenModel {
        id: viewModel
        chatId: page.chatId ? page.chatId : ""
        active: page.visible
    }

    AsyncView {
        id: body
        anchors.fill: parent
        screenModel: viewModel
        builder: viewModel.empty ? emptyView : listView
    }

    Component {
        id: emptyView
        EmptyState {
            objectName: "inboxEmpty"
            iconName: "forum"
            title: Localization.texts.inboxEmptyTitle
            message: Localization.texts.inboxEmptyMessage
        }
    }

    Component {
        id: listView
        Item {
            property alias list: chatList
            ListView {
                id: chatList
                objectName: "inboxList"
                anchors.fill: parent
                clip: true
                model: viewModel.chats
                delegate: Column {
                    id: entry
                    required property string documentId
                    required property var item
                    required property int index
                    width: chatList.width

                    T.ItemDelegate {
                        id: row
                        objectName: "inboxRow_" + entry.documentId
                        width: parent.width
                        implicitHeight: 72
                        leftPadding: 16
                        rightPadding: 16
                        hoverEnabled: true
                        highlighted: entry.item.selected
                        onClicked: {
                            viewModel.reopen(entry.documentId)
                            AdaptiveNavigation.openDetail(row, viewModel.threadPath(entry.documentId))
                        }

                        background: StateLayer {
                            container: row.highlighted ? AppTheme.colors.secondaryContainer : "transparent"
                            content: AppTheme.colors.onSurface
                            hovered: row.hovered
                            pressed: row.down
                        }
                        contentItem: Item {
                            Rectangle {
                                id: avatar
                                width: 40
                                height: 40
                                radius: 20
                                anchors.verticalCenter: parent.verticalCenter
                                color: AppTheme.colors.secondaryContainer
                                AppIcon {
                                    anchors.centerIn: parent
                                    name: "build"
                                    color: AppTheme.colors.onSecondaryContainer
                                }
                            }
                            Column {
                                anchors.left: avatar.right
                                anchors.leftMargin: 16
                                anchors.right: trailing.left
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                Text {
                                    objectName: "inboxRowTitle"
                                    width: parent.width
                                    text: entry.item.title
                                    textFormat: Text.PlainText
                                    font.family: AppTheme.bodyLarge.family
                                    font.pixelSize: AppTheme.bodyLarge.pixelSize
                                    font.bold: entry.item.unread > 0
                                    color: AppTheme.colors.onSurface
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                Text {
                                    width: parent.width
                                    text: entry.item.subtitle
                                    textFormat: Text.PlainText
                                    font: AppTheme.bodyMedium
                                    color: AppTheme.colors.onSurfaceVariant
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    wrapMode: Text.NoWrap
                                }
                            }
                            Column {
                                id: trailing
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 4
                                Text {
                                    anchors.right: parent.right
                                    visible: entry.item.time !== ""
                                    text: entry.item.time
                                    font: AppTheme.labelSmall
                                    color: AppTheme.colors.onSurfaceVariant
                                }
                                AppBadge {
                                    objectName: "inboxRowBadge"
                                    anchors.right: parent.right
                                    count: entry.item.unread
                                }
                            }
                        }
                    }
                    AppDivider {
                        x: 72
                        width: parent.width - 72
                        visible: entry.index < chatList.count - 1
                    }
                }
            }
        }
    }
}
