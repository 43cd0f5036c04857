import QtQuick
import QtQuick.Layouts
import Velmorant

// The open towing and assistance requests, newest first: new ones stand out; the position opens in
// a map and the phone number in a phone application.
Item {
    id: tab
    objectName: "supportAssistanceTab"
    property bool active: true

    SupportAssistanceModel {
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
            objectName: "supportAssistanceEmpty"
            iconName: "emergency"
            title: Localization.texts.supportNoAssistance
        }
    }

    Component {
        id: listView
        ListView {
            id: list
            objectName: "supportAssistanceList"
            clip: true
            model: vm.rows
            delegate: Column {
                id: row
                required property string documentId
                required property var item
                required property int index
                width: list.width
                AppDivider { width: parent.width; visible: row.index > 0 }
                Rectangle {
                    objectName: "assistanceRow_" + row.documentId
                    width: parent.width
                    implicitHeight: content.implicitHeight + 24
                    color: row.item.highlighted ? AppTheme.withAlpha(AppTheme.colors.errorContainer, 0.25) : "transparent"
                    ColumnLayout {
                        id: content
                        x: 16
                        y: 12
                        width: parent.width - 16 - 56
                        spacing: 4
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
                            StatusChip { label: row.item.statusLabel; highlighted: row.item.highlighted }
                        }
                        Text {
                            Layout.fillWidth: true
                            text: row.item.body
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            font: AppTheme.bodyMedium
                            color: AppTheme.colors.onSurfaceVariant
                        }
                        Flow {
                            Layout.fillWidth: true
                            spacing: 8
                            visible: row.item.hasPosition || row.item.canCall
                            AppButton {
                                objectName: "assistanceMap_" + row.documentId
                                visible: row.item.hasPosition
                                variant: "text"
                                iconName: "map"
                                text: Localization.texts.supportAssistanceTab
                                onClicked: vm.openMap(row.documentId)
                            }
                            AppButton {
                                objectName: "assistanceCall_" + row.documentId
                                visible: row.item.canCall
                                variant: "text"
                                iconName: "phone"
                                text: row.item.phone
                                onClicked: vm.call(row.documentId)
                            }
                        }
                    }
                    AppIconButton {
                        id: menuButton
                        objectName: "assistanceMenu_" + row.documentId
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
                                objectName: "assistanceState_" + row.documentId + "_" + modelData.word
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
