import QtQuick
import QtQuick.Templates as T
import Velmorant

// A 24-hour time picker dialog: the hour and minute boxes, and a clock dial that chooses the
// hour (then moves on to the minutes) or the minute. `accepted` leaves the time in hour/minute.
AppDialog {
    id: picker
    objectName: "timePicker"
    property alias hour: clock.hour
    property alias minute: clock.minute
    property alias pickerModel: clock

    padding: 24
    topPadding: 0

    onAboutToShow: clock.choosingHour = true

    TimePickerModel {
        id: clock
    }

    header: Text {
        topPadding: 24
        leftPadding: 24
        bottomPadding: 20
        text: Feedback.selectTimeText
        font: AppTheme.labelLarge
        color: AppTheme.colors.onSurfaceVariant
    }

    Column {
        spacing: 36

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 0
            Repeater {
                model: [true, false]
                delegate: Row {
                    required property bool modelData
                    required property int index
                    Text {
                        visible: index === 1
                        width: 24
                        height: 80
                        text: ":"
                        font.family: AppTheme.displaySmall.family
                        font.pixelSize: 57
                        color: AppTheme.colors.onSurface
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    StateLayer {
                        objectName: modelData ? "timePickerHour" : "timePickerMinute"
                        readonly property bool active: clock.choosingHour === modelData
                        width: 96
                        height: 80
                        radius: 8
                        container: active ? AppTheme.colors.primaryContainer : AppTheme.colors.surfaceContainerHighest
                        content: AppTheme.colors.onSurface
                        hovered: boxMouse.containsMouse
                        MouseArea {
                            id: boxMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: entry.forceActiveFocus()
                        }
                        // The value can also be typed: digits replace it once they make a valid time.
                        TextInput {
                            id: entry
                            objectName: modelData ? "timePickerHourInput" : "timePickerMinuteInput"
                            anchors.centerIn: parent
                            readonly property string shown: modelData ? clock.hourText : clock.minuteText
                            text: shown
                            maximumLength: 2
                            inputMethodHints: Qt.ImhDigitsOnly
                            validator: IntValidator { bottom: 0; top: modelData ? 23 : 59 }
                            font.family: AppTheme.displaySmall.family
                            font.pixelSize: 57
                            color: parent.active ? AppTheme.colors.onPrimaryContainer : AppTheme.colors.onSurface
                            selectionColor: AppTheme.withAlpha(AppTheme.colors.primary, 0.3)
                            selectedTextColor: color
                            onActiveFocusChanged: {
                                if (activeFocus) {
                                    clock.choosingHour = modelData
                                    text = shown  // typing owns the text until the focus leaves
                                    selectAll()
                                } else {
                                    text = Qt.binding(() => shown)
                                }
                            }
                            onTextEdited: modelData ? clock.enterHour(text) : clock.enterMinute(text)
                        }
                    }
                }
            }
        }

        Rectangle {
            id: dial
            readonly property real labelRadius: width / 2 - 24
            anchors.horizontalCenter: parent.horizontalCenter
            width: 256
            height: 256
            radius: 128
            color: AppTheme.colors.surfaceContainerHighest

            readonly property point handEnd: clock.dialPoint(clock.dialValue, labelRadius)
            Rectangle {
                // The hand, from the centre to the chosen value.
                x: dial.width / 2 - 1
                y: dial.height / 2
                width: 2
                height: Math.hypot(dial.handEnd.x, dial.handEnd.y)
                color: AppTheme.colors.primary
                transformOrigin: Item.Top
                rotation: Math.atan2(-dial.handEnd.x, dial.handEnd.y) * 180 / Math.PI
                antialiasing: true
            }
            Rectangle {
                x: dial.width / 2 - 4
                y: dial.height / 2 - 4
                width: 8
                height: 8
                radius: 4
                color: AppTheme.colors.primary
            }
            Rectangle {
                x: dial.width / 2 + dial.handEnd.x - 20
                y: dial.height / 2 + dial.handEnd.y - 20
                width: 40
                height: 40
                radius: 20
                color: AppTheme.colors.primary
            }
            Repeater {
                model: clock.dialLabels
                Text {
                    required property var modelData
                    readonly property point at: clock.dialPoint(modelData.value, dial.labelRadius)
                    x: dial.width / 2 + at.x - width / 2
                    y: dial.height / 2 + at.y - height / 2
                    width: 40
                    height: 40
                    text: modelData.label
                    font: modelData.inner ? AppTheme.bodyMedium : AppTheme.bodyLarge
                    color: modelData.value === clock.dialValue ? AppTheme.colors.onPrimary : AppTheme.colors.onSurface
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            MouseArea {
                objectName: "timePickerDial"
                anchors.fill: parent
                function pickAt(mouse, finished) {
                    clock.pick(mouse.x - dial.width / 2, mouse.y - dial.height / 2, dial.labelRadius, finished)
                }
                onPressed: mouse => {
                    dial.forceActiveFocus()  // ends typing, so the boxes show the dial's value
                    pickAt(mouse, false)
                }
                onPositionChanged: mouse => pickAt(mouse, false)
                onReleased: mouse => pickAt(mouse, true)
            }
        }
    }

    actions: [
        AppButton {
            objectName: "timePickerCancel"
            variant: "text"
            text: Feedback.cancelText
            onClicked: picker.reject()
        },
        AppButton {
            objectName: "timePickerOk"
            variant: "text"
            text: Feedback.okText
            onClicked: picker.accept()
        }
    ]
}
