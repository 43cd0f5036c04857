import QtQuick
import QtQuick.Layouts
import Velmorant

// The open fault reports, newest first; each row's menu moves the report to another state.
Item {
    id: tab
    objectName: "supportFaultsTab"
    property bool active: true

    SupportFaultsModel {
        id: vm
        active: tab.active
    }

    AsyncView {
        anchors.fill: parent
        screenModel: vm
        builder: vm.empty ? emptyView : listView
    }

    Component {
        id: emptyView
        EmptyState {
            objectName: "supportFaultsEmpty"
            iconName: "report"
            title: Localization.texts.supportNoFaults
        }
    }

    Component {
        id: listView
        ListView {
            id: list
            objectName: "supportFaultsList"
            clip: true
            model: vm.rows
            delegate: Column {
                id: row
                required property string documentId
                required property var item
                required property int index
                width: list.width
                AppDivider { width: parent.width; visible: row.index > 0 }
                Item {
                    objectName: "faultRow_" + row.documentId
                    width: parent.width
                    implicitHeight: content.implicitHeight + 24
                    ColumnLayout {
                        id: content
                        x: 16
                        y: 12
                        width: parent.width - 16 - 56
                        spacing: 6
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            Text {
                                Layout.fillWidth: true
                                text: row.item.title
                                elide: Text.ElideRight
                                font: AppTheme.titleMedium
                                color: AppTheme.colors.onSurface
                            }
                            SeverityChip { severity: row.item.severity }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.item.description
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            font: AppTheme.bodyMedium
                            color: AppTheme.colors.onSurfaceVariant
                        }
                        PhotoStrip {
                            visible: row.item.photos.length > 0
                            Layout.fillWidth: true
                            Layout.topMargin: 4
                            photos: row.item.photos
                        }
                        Text {
                            Layout.fillWidth: true
                            visible: text !== ""
                            text: row.item.meta
                            elide: Text.ElideRight
                            font: AppTheme.bodySmall
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                    AppIconButton {
                        id: menuButton
                        objectName: "faultMenu_" + row.documentId
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "more_vert"
                        toolTip: Localization.texts.supportChangeState
                        onClicked: menu.popup(menuButton, 0, menuButton.height)
                    }
                    AppMenu {
                        id: menu
                        Repeater {
                            model: row.item.states
                            AppMenuItem {
                                required property var modelData
                                objectName: "faultState_" + row.documentId + "_" + modelData.word
                                text: modelData.label
                                onTriggered: vm.changeState(row.documentId, modelData.word)
                            }
                        }
                    }
                }
            }
        }
    }
}
