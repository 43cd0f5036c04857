import QtQuick
import QtQuick.Templates as T
import Velmorant

// A date picker dialog limited to [firstDate, lastDate]; it opens on the initial date clamped into
// that range. `accepted` leaves the chosen date in `selectedDate`.
AppDialog {
    id: picker
    property alias firstDate: dates.firstDate
    property alias lastDate: dates.lastDate
    property alias initialDate: dates.initialDate
    readonly property date selectedDate: dates.selectedDate
    property alias pickerModel: dates

    padding: 12
    topPadding: 0

    DatePickerModel {
        id: dates
    }

    header: Column {
        topPadding: 16
        leftPadding: 24
        bottomPadding: 12
        spacing: 28
        Text {
            text: Feedback.selectDateText
            font: AppTheme.labelLarge
            color: AppTheme.colors.onSurfaceVariant
        }
        Text {
            objectName: "datePickerSelection"
            text: dates.selectedText
            font: AppTheme.headlineMedium
            color: AppTheme.colors.onSurface
        }
    }

    Column {
        width: 7 * 44
        spacing: 4

        Item {
            width: parent.width
            height: 48
            Text {
                objectName: "datePickerMonth"
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                text: dates.monthTitle
                font: AppTheme.titleSmall
                color: AppTheme.colors.onSurfaceVariant
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                AppIconButton {
                    objectName: "datePickerPrevious"
                    iconName: "chevron_left"
                    toolTip: Feedback.previousMonthText
                    enabled: dates.canGoBack
                    onClicked: dates.previousMonth()
                }
                AppIconButton {
                    objectName: "datePickerNext"
                    iconName: "chevron_right"
                    toolTip: Feedback.nextMonthText
                    enabled: dates.canGoForward
                    onClicked: dates.nextMonth()
                }
            }
        }
        Grid {
            columns: 7
            Repeater {
                model: dates.weekdayInitials
                Text {
                    required property string modelData
                    width: 44
                    height: 40
                    text: modelData
                    font: AppTheme.bodySmall
                    color: AppTheme.colors.onSurface
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
            Repeater {
                model: dates.cells
                Item {
                    id: cell
                    required property var modelData
                    width: 44
                    height: 44
                    objectName: modelData.inMonth ? "datePickerDay_" + modelData.day : ""

                    StateLayer {
                        anchors.centerIn: parent
                        width: 40
                        height: 40
                        radius: 20
                        visible: cell.modelData.inMonth
                        container: cell.modelData.selected ? AppTheme.colors.primary : "transparent"
                        content: cell.modelData.selected ? AppTheme.colors.onPrimary : AppTheme.colors.onSurface
                        hovered: dayMouse.containsMouse && cell.modelData.enabled
                        pressed: dayMouse.pressed && cell.modelData.enabled
                        border.width: cell.modelData.today && !cell.modelData.selected ? 1 : 0
                        border.color: AppTheme.colors.primary

                        Text {
                            anchors.centerIn: parent
                            text: cell.modelData.day
                            font: AppTheme.bodyLarge
                            color: cell.modelData.selected ? AppTheme.colors.onPrimary
                                : !cell.modelData.enabled ? AppTheme.withAlpha(AppTheme.colors.onSurface, 0.38)
                                : cell.modelData.today ? AppTheme.colors.primary : AppTheme.colors.onSurface
                        }
                    }
                    MouseArea {
                        id: dayMouse
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: cell.modelData.inMonth && cell.modelData.enabled
                        onClicked: dates.select(cell.modelData.date)
                    }
                }
            }
        }
    }

    actions: [
        AppButton {
            objectName: "datePickerCancel"
            variant: "text"
            text: Feedback.cancelText
            onClicked: picker.reject()
        },
        AppButton {
            objectName: "datePickerOk"
            variant: "text"
            text: Feedback.okText
            onClicked: picker.accept()
        }
    ]
}
