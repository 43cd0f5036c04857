import QtQuick
import QtQuick.Templates as T
import Velmorant

// A date picker dialog limited to [firstDate, lastDate]; it opens on the initial date clamped into
// that range. `accepted` leaves the chosen date in `selectedDate`.
AppDialog {
    id: picker
    objectName: "datePicker"
    property alias firstDate: dates.firstDate
    property alias lastDate: dates.lastDate
    property alias initialDate: dates.initialDate
    readonly property date selectedDate: dates.selectedDate
    property alias pickerModel: dates
    property bool choosingYear: false

    padding: 12
    topPadding: 0

    onAboutToShow: choosingYear = false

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
            StateLayer {
                objectName: "datePickerYearToggle"
                x: 4
                anchors.verticalCenter: parent.verticalCenter
                width: monthRow.implicitWidth + 16
                height: 36
                radius: 18
                hovered: yearMouse.containsMouse
                pressed: yearMouse.pressed
                Row {
                    id: monthRow
                    x: 8
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        objectName: "datePickerMonth"
                        anchors.verticalCenter: parent.verticalCenter
                        text: dates.monthTitle
                        font: AppTheme.titleSmall
                        color: AppTheme.colors.onSurfaceVariant
                    }
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: picker.choosingYear ? "arrow_drop_up" : "arrow_drop_down"
                        filled: true
                        size: 18
                        color: AppTheme.colors.onSurfaceVariant
                    }
                }
                MouseArea {
                    id: yearMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: picker.choosingYear = !picker.choosingYear
                }
            }
            Row {
                visible: !picker.choosingYear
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
        GridView {
            id: yearGrid
            objectName: "datePickerYears"
            visible: picker.choosingYear
            width: parent.width
            height: 6 * 44 + 40
            clip: true
            cellWidth: width / 3
            cellHeight: 52
            model: dates.years
            onVisibleChanged: if (visible) positionViewAtIndex(Math.max(0, dates.years.indexOf(dates.year)), GridView.Center)
            delegate: Item {
                required property int modelData
                width: yearGrid.cellWidth
                height: yearGrid.cellHeight
                objectName: "datePickerYear_" + modelData
                StateLayer {
                    anchors.centerIn: parent
                    width: 72
                    height: 36
                    radius: 18
                    container: modelData === dates.year ? AppTheme.colors.primary : "transparent"
                    content: modelData === dates.year ? AppTheme.colors.onPrimary : AppTheme.colors.onSurface
                    hovered: pickYear.containsMouse
                    pressed: pickYear.pressed
                    Text {
                        anchors.centerIn: parent
                        text: modelData
                        font: AppTheme.bodyLarge
                        color: modelData === dates.year ? AppTheme.colors.onPrimary : AppTheme.colors.onSurfaceVariant
                    }
                }
                MouseArea {
                    id: pickYear
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        dates.showYear(modelData)
                        picker.choosingYear = false
                    }
                }
            }
        }
        Grid {
            columns: 7
            visible: !picker.choosingYear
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
