import QtQuick
import Velmorant

// The team: active members, removing another member after a confirmation, and invitations.
AppScaffold {
    id: page
    objectName: "teamScreen"
    title: Localization.texts.adminTeam
    navigationIconName: "arrow_back"
    onNavigationClicked: AdaptiveNavigation.popOr("/staff/admin")
    actions: inviteAction.toolbarActions
    floatingActions: PrimaryActionFab { primaryAction: inviteAction }
    property var removing: null

    TeamScreenModel {
        id: viewModel
        active: page.visible
    }
    PrimaryAction {
        id: inviteAction
        icon: "person_add"
        label: Localization.texts.teamInvite
        onTriggered: AdaptiveSheets.showAdaptiveSheet(page, inviteSheet, 520)
    }

    AsyncView {
        anchors.fill: parent
        screenModel: viewModel
        builder: Component {
            ListView {
                id: list
                objectName: "teamList"
                clip: true
                model: viewModel.members
                footer: Item { width: 1; height: 88 }
                delegate: Column {
                    required property var modelData
                    required property int index
                    width: ListView.view.width
                    AppDivider { visible: index > 0; x: 72; width: parent.width - 72 }
                    Item {
                        objectName: "memberRow_" + modelData.uid
                        width: parent.width
                        height: 72
                        Rectangle {
                            id: avatar
                            x: 16
                            anchors.verticalCenter: parent.verticalCenter
                            width: 40; height: 40; radius: 20
                            color: AppTheme.colors.primaryContainer
                            Text {
                                anchors.centerIn: parent
                                text: modelData.avatar
                                font: AppTheme.titleMedium
                                color: AppTheme.colors.onPrimaryContainer
                            }
                        }
                        Column {
                            anchors.left: avatar.right
                            anchors.leftMargin: 16
                            anchors.right: removeButton.left
                            anchors.verticalCenter: parent.verticalCenter
                            Text { width: parent.width; text: modelData.title; font: AppTheme.bodyLarge; color: AppTheme.colors.onSurface; elide: Text.ElideRight }
                            Text { width: parent.width; text: modelData.subtitle; font: AppTheme.bodyMedium; color: AppTheme.colors.onSurfaceVariant; elide: Text.ElideRight }
                        }
                        AppButton {
                            id: removeButton
                            objectName: "removeMember_" + modelData.uid
                            visible: modelData.removable
                            width: visible ? implicitWidth : 0
                            anchors.right: parent.right
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            variant: "text"
                            text: Localization.texts.teamRemove
                            onClicked: {
                                page.removing = modelData
                                confirmRemove.open()
                            }
                        }
                    }
                }
            }
        }
    }
    AppDialog {
        id: confirmRemove
        objectName: "removeMemberDialog"
        title: Localization.texts.teamRemove
        Text {
            width: 312
            text: page.removing ? page.removing.label : ""
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
            color: AppTheme.colors.onSurfaceVariant
        }
        actions: [
            AppButton { variant: "text"; text: Localization.texts.dialogCancel; onClicked: confirmRemove.reject() },
            AppButton { objectName: "removeMemberAccept"; text: Localization.texts.teamAccept; onClicked: confirmRemove.accept() }
        ]
        onAccepted: if (page.removing && page.visible) viewModel.remove(page.removing.uid)
    }
    Component {
        id: inviteSheet
        Column {
            id: sheetContent
            objectName: "inviteSheet"
            property var sheet
            property string role: "asesor"
            property string code: ""
            property bool hasCode: false
            width: 400
            padding: 24
            spacing: 12

            Connections {
                target: viewModel
                function onInviteCreated(code) {
                    sheetContent.code = code
                    sheetContent.hasCode = true
                }
            }
            Text {
                text: Localization.texts.teamInvite
                font: AppTheme.headlineSmall
                color: AppTheme.colors.onSurface
            }
            Text {
                visible: !sheetContent.hasCode
                width: parent.width - 48
                text: Localization.texts.teamWhichRole
                font: AppTheme.bodyMedium
                color: AppTheme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            Repeater {
                model: sheetContent.hasCode ? [] : viewModel.roles
                AppRadioButton {
                    required property var modelData
                    objectName: "inviteRole_" + modelData.value
                    text: modelData.label
                    checked: sheetContent.role === modelData.value
                    onClicked: sheetContent.role = modelData.value
                }
            }
            AppButton {
                objectName: "inviteGenerate"
                visible: !sheetContent.hasCode
                width: parent.width - 48
                text: Localization.texts.teamInvite
                busy: viewModel.busy
                enabled: !viewModel.busy
                onClicked: viewModel.invite(sheetContent.role)
            }
            Rectangle {
                visible: sheetContent.hasCode
                width: parent.width - 48
                height: inviteCode.implicitHeight + 32
                radius: 16
                color: AppTheme.colors.secondaryContainer
                Text {
                    id: inviteCode
                    objectName: "inviteCode"
                    anchors.centerIn: parent
                    text: sheetContent.code
                    font.family: AppTheme.headlineMedium.family
                    font.pixelSize: AppTheme.headlineMedium.pixelSize
                    font.weight: Font.Bold
                    font.letterSpacing: 6
                    color: AppTheme.colors.onSecondaryContainer
                }
            }
            Text {
                visible: sheetContent.hasCode
                width: parent.width - 48
                horizontalAlignment: Text.AlignHCenter
                text: Localization.texts.teamShareCode
                font: AppTheme.bodyMedium
                color: AppTheme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            AppButton {
                objectName: "inviteCopy"
                visible: sheetContent.hasCode
                width: parent.width - 48
                iconName: "content_copy"
                text: Localization.texts.adminCopy
                onClicked: {
                    viewModel.copy(sheetContent.code)
                    sheetContent.sheet.close(sheetContent.code)
                }
            }
        }
    }
}
