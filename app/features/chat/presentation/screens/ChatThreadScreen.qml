import QtQuick
import QtQuick.Templates as T
import Velmorant

// One conversation: the messages drawn from the bottom up (the newest just above the composer)
// and the composer.
AppScaffold {
    id: page
    objectName: "chatThreadScreen"
    property string chatId: ""
    title: viewModel.title

    ChatThreadScreenModel {
        id: viewModel
        chatId: page.chatId
        active: page.visible
    }

    actions: [
        AppIconButton {
            objectName: "chatViewOrderButton"
            visible: viewModel.orderPath !== ""
            iconName: "build"
            toolTip: Localization.texts.chatViewOrder
            onClicked: viewModel.router.push(viewModel.orderPath)
        }
    ]

    // Where there is a camera, the source sheet asks first; without one the gallery opens at once.
    Connections {
        target: viewModel.sourceSheet
        function onOpened() {
            AdaptiveSheets.showAdaptiveSheet(page, sourceSheetComponent, 520).then(choice => {
                if (choice === undefined)
                    viewModel.sourceSheet.dismiss();
                else
                    viewModel.sourceSheet.choose(choice);
            });
        }
    }
    Component {
        id: sourceSheetComponent
        PhotoSourceSheet {}
    }

    AsyncView {
        anchors.fill: parent
        screenModel: viewModel
        builder: viewModel.missing ? missingView : threadView
    }

    Component {
        id: missingView
        Item {
            Text {
                objectName: "chatMissing"
                anchors.centerIn: parent
                // The box spans the page and the lines are centred in it, so its width never waits
                // on the text's own size (which looped).
                width: parent.width - 64
                text: Localization.texts.chatMissing
                font: AppTheme.bodyLarge
                color: AppTheme.colors.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }

    Component {
        id: threadView
        Item {
            Text {
                objectName: "chatNoMessages"
                visible: viewModel.noMessages
                anchors.centerIn: messageList
                width: parent.width - 64
                text: Localization.texts.chatNoMessages
                font: AppTheme.bodyLarge
                color: AppTheme.colors.onSurfaceVariant
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
            ListView {
                id: messageList
                objectName: "chatMessages"
                anchors.top: parent.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: composer.top
                clip: true
                // The first row is the newest: it sits at the bottom, and the list opens there.
                verticalLayoutDirection: ListView.BottomToTop
                spacing: 6
                topMargin: 8
                bottomMargin: 8
                model: viewModel.messages
                delegate: Item {
                    id: message
                    required property string documentId
                    required property var item
                    width: messageList.width
                    implicitHeight: bubble.height

                    Rectangle {
                        id: bubble
                        objectName: "chatBubble_" + message.documentId
                        readonly property color textColor: message.item.own ? AppTheme.colors.onPrimaryContainer
                                                                            : AppTheme.colors.onSurface
                        readonly property real maxWidth: page.width * 0.78
                        width: Math.min(maxWidth, bubbleContent.implicitWidth + 24)
                        height: bubbleContent.implicitHeight + 16
                        radius: 16
                        x: message.item.own === (Qt.application.layoutDirection === Qt.LeftToRight)
                           ? parent.width - width - 12 : 12
                        color: message.item.own ? AppTheme.colors.primaryContainer : AppTheme.colors.surfaceContainerHighest

                        Column {
                            id: bubbleContent
                            x: 12
                            y: 8
                            width: bubble.width - 24
                            spacing: 2
                            Text {
                                objectName: "chatCustomerLabel"
                                visible: message.item.customerLabel
                                text: Localization.texts.chatCustomerLabel
                                font.family: AppTheme.labelSmall.family
                                font.pixelSize: AppTheme.labelSmall.pixelSize
                                font.bold: true
                                color: AppTheme.colors.primary
                            }
                            ChatPhoto {
                                objectName: "chatPhoto_" + message.documentId
                                visible: message.item.photo
                                // Narrow windows shrink the photo to the bubble, keeping its shape.
                                width: visible ? Math.min(implicitWidth, bubble.maxWidth - 24) : 0
                                height: visible ? implicitHeight * width / implicitWidth : 0
                                url: message.item.imageUrl
                                backdrop: bubble.color
                            }
                            Text {
                                id: messageText
                                visible: !message.item.photo
                                width: Math.min(implicitWidth, bubble.maxWidth - 24)
                                text: message.item.text
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: AppTheme.bodyMedium
                                color: bubble.textColor
                            }
                            Text {
                                visible: message.item.time !== ""
                                text: message.item.time
                                font: AppTheme.labelSmall
                                color: bubble.textColor
                                opacity: 0.7
                            }
                        }
                    }
                }
            }

            // The composer: camera, a text area of one to four lines, send.
            Rectangle {
                id: composer
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: Math.max(56, field.height + 16)
                color: AppTheme.colors.surfaceContainer
                Elevation {
                    anchors.fill: parent
                    level: 2
                    z: -1
                }
                AppIconButton {
                    id: camera
                    objectName: "chatPhotoButton"
                    anchors.left: parent.left
                    anchors.leftMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "photo_camera"
                    toolTip: Localization.texts.chatSendPhoto
                    enabled: !viewModel.busy && !viewModel.picking
                    onClicked: viewModel.sendPhoto()
                }
                Rectangle {
                    id: field
                    anchors.left: camera.right
                    anchors.leftMargin: 4
                    anchors.right: send.left
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    readonly property real lineHeight: editor.font.pixelSize * 1.4
                    height: Math.min(editor.contentHeight, lineHeight * 4) + 20
                    radius: 24
                    color: "transparent"
                    border.width: editor.activeFocus ? 2 : 1
                    border.color: editor.activeFocus ? AppTheme.colors.primary : AppTheme.colors.outline

                    Flickable {
                        id: scroller
                        anchors.fill: parent
                        anchors.leftMargin: 16
                        anchors.rightMargin: 16
                        anchors.topMargin: 10
                        anchors.bottomMargin: 10
                        contentHeight: editor.contentHeight
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        function ensureVisible(r) {
                            if (contentY >= r.y)
                                contentY = r.y;
                            else if (contentY + height <= r.y + r.height)
                                contentY = r.y + r.height - height;
                        }
                        TextEdit {
                            id: editor
                            objectName: "chatComposerField"
                            width: scroller.width
                            wrapMode: TextEdit.Wrap
                            textFormat: TextEdit.PlainText
                            font: AppTheme.bodyLarge
                            color: AppTheme.colors.onSurface
                            selectionColor: AppTheme.withAlpha(AppTheme.colors.primary, 0.4)
                            inputMethodHints: Qt.ImhNone
                            // A TextEdit has no maximum length: an edit past the limit loses
                            // what it added beyond it, where it was added; the cursor and the
                            // rest of the text stay.
                            onTextChanged: {
                                if (text === viewModel.draft)
                                    return;
                                const excess = viewModel.excessIn(text);
                                if (excess.end > excess.start)
                                    remove(excess.start, excess.end);
                                else
                                    viewModel.draft = text;
                            }
                            onCursorRectangleChanged: scroller.ensureVisible(cursorRectangle)
                            Text {
                                visible: editor.text === "" && editor.preeditText === ""
                                text: Localization.texts.chatComposerHint
                                font: editor.font
                                color: AppTheme.colors.onSurfaceVariant
                            }
                        }
                    }
                    Connections {
                        target: viewModel
                        // A refused message comes back before the text typed since.
                        function onDraftPutBack(text) {
                            editor.insert(0, text);
                        }
                        // The model clears the field after a send.
                        function onDraftChanged() {
                            if (editor.text !== viewModel.draft)
                                editor.text = viewModel.draft;
                        }
                    }
                }
                Item {
                    id: send
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    width: 40
                    height: 40
                    AppIconButton {
                        objectName: "chatSendButton"
                        anchors.fill: parent
                        visible: !viewModel.busy
                        variant: "filled"
                        iconName: "send"
                        toolTip: Localization.texts.chatSend
                        // A click leaves the keyboard in the composer, so what is typed next lands there.
                        focusPolicy: Qt.TabFocus
                        onClicked: {
                            viewModel.send();
                            editor.forceActiveFocus();
                        }
                    }
                    AppProgressIndicator {
                        objectName: "chatSendSpinner"
                        anchors.centerIn: parent
                        width: 20
                        height: 20
                        padding: 0
                        visible: viewModel.busy
                        running: viewModel.busy
                    }
                }
            }
        }
    }
}
