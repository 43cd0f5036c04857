import QtQuick
import QtQuick.Layouts
import Velmorant

// The owner's rating of a delivered order: five stars and an optional comment.
AppScaffold {
    id: page
    objectName: "rateOrderScreen"
    property string orderId: ""
    property string dealershipId: ""
    title: Localization.texts.rateOrderTitle

    RateOrderScreenModel {
        id: vm
        orderId: page.orderId
        dealershipId: page.dealershipId
        active: page.visible
    }

    Flickable {
        anchors.fill: parent
        contentHeight: form.implicitHeight + 48
        clip: true
        ColumnLayout {
            id: form
            x: 16 + Math.max(0, (page.width - 720) / 2)
            y: 24
            width: page.width - 2 * x
            spacing: 16

            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Localization.texts.rateOrderIntro
                font: AppTheme.bodyLarge
                color: AppTheme.colors.onSurfaceVariant
            }
            Row {
                Layout.alignment: Qt.AlignHCenter
                spacing: 4
                Repeater {
                    model: 5
                    Item {
                        id: star
                        required property int index
                        objectName: "rateStar_" + (index + 1)
                        width: 56
                        height: 56
                        Accessible.role: Accessible.Button
                        Accessible.name: Localization.texts.rateOrderStar(index + 1)
                        StateLayer {
                            anchors.fill: parent
                            radius: width / 2
                            content: AppTheme.colors.primary
                            hovered: tap.hovered
                            pressed: tap.pressed
                            HoverHandler { id: tap; property bool pressed: press.pressed }
                            TapHandler { id: press; onTapped: vm.setScore(star.index + 1) }
                        }
                        AppIcon {
                            anchors.centerIn: parent
                            name: star.index < vm.score ? "star" : "star_border"
                            filled: star.index < vm.score
                            size: 40
                            color: AppTheme.colors.primary
                        }
                    }
                }
            }
            AppTextArea {
                id: comment
                objectName: "rateComment"
                Layout.fillWidth: true
                minimumLines: 4
                label: Localization.texts.rateOrderComment
                inputMethodHints: Qt.ImhNone
            }
            AppButton {
                objectName: "rateSend"
                Layout.fillWidth: true
                text: Localization.texts.rateOrderSend
                enabled: vm.canSend
                busy: vm.busy
                onClicked: vm.send(comment.text)
            }
        }
    }
}
