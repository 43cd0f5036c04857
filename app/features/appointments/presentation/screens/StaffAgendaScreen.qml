import QtQuick
import QtQuick.Layouts
import Velmorant

// The staff day planner: calendar, waiting requests and the selected day's appointments.
AppScaffold {
    id: page
    title: Localization.texts.agendaTitle

    StaffAgendaScreenModel {
        id: vm
        active: page.visible
    }

    PrimaryAction {
        id: bookAction
        icon: "event_available"
        label: Localization.texts.agendaBook
        tooltip: vm.bookTooltip
        onTriggered: vm.book()
    }

    actions: [
        AppButton {
            objectName: "agendaToday"
            variant: "text"
            text: Localization.texts.agendaToday
            onClicked: vm.today()
        },
        PrimaryActionButton {
            objectName: "agendaBookButton"
            visible: vm.frontDesk && !WindowSize.isCompact
            primaryAction: bookAction
        }
    ]
    floatingActions: [
        PrimaryActionFab {
            objectName: "agendaBookFab"
            visible: vm.frontDesk && WindowSize.isCompact
            primaryAction: bookAction
        }
    ]

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Calendar: header with the month, the format switch and previous/next.
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 8
            Text {
                Layout.fillWidth: true
                text: vm.monthTitle
                font: AppTheme.titleMedium
                color: AppTheme.colors.onSurface
            }
            AppButton {
                objectName: "agendaFormat"
                variant: "text"
                text: vm.monthFormat ? Localization.texts.agendaWeek : Localization.texts.agendaMonth
                onClicked: vm.monthFormat = !vm.monthFormat
            }
            AppIconButton {
                iconName: "chevron_left"
                enabled: vm.canGoBack
                onClicked: vm.previous()
            }
            AppIconButton {
                iconName: "chevron_right"
                enabled: vm.canGoForward
                onClicked: vm.next()
            }
        }
        // Seven equal columns: the weekday names, then the days of the week or month.
        Grid {
            id: calendar
            readonly property real cellWidth: width / 7
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.bottomMargin: 4
            columns: 7
            rowSpacing: 2
            Repeater {
                model: vm.weekdayNames
                delegate: Text {
                    required property string modelData
                    width: calendar.cellWidth
                    horizontalAlignment: Text.AlignHCenter
                    text: modelData
                    font: AppTheme.labelSmall
                    color: AppTheme.colors.onSurfaceVariant
                }
            }
            Repeater {
                model: vm.days
                delegate: Item {
                    id: cell
                    required property var modelData
                    width: calendar.cellWidth
                    height: 40
                    objectName: "agendaDay_" + Qt.formatDate(modelData.date, "yyyy-MM-dd")
                    Rectangle {
                        anchors.centerIn: parent
                        width: 36
                        height: 36
                        radius: 18
                        color: cell.modelData.selected ? AppTheme.colors.primary
                            : dayArea.containsMouse && cell.modelData.enabled ? AppTheme.withAlpha(AppTheme.colors.onSurface, 0.08)
                            : "transparent"
                        border.width: cell.modelData.today && !cell.modelData.selected ? 1 : 0
                        border.color: AppTheme.colors.primary
                        Text {
                            anchors.centerIn: parent
                            text: cell.modelData.day
                            font: AppTheme.bodyMedium
                            color: cell.modelData.selected ? AppTheme.colors.onPrimary
                                : !cell.modelData.enabled ? AppTheme.withAlpha(AppTheme.colors.onSurface, 0.38)
                                : cell.modelData.inMonth ? AppTheme.colors.onSurface : AppTheme.colors.onSurfaceVariant
                        }
                    }
                    MouseArea {
                        id: dayArea
                        anchors.fill: parent
                        enabled: cell.modelData.enabled
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: vm.selectDay(cell.modelData.date)
                    }
                }
            }
        }
        AppDivider { Layout.fillWidth: true }

        // Requests waiting for the front desk.
        Rectangle {
            objectName: "agendaBanner"
            visible: vm.bannerText !== ""
            Layout.fillWidth: true
            implicitHeight: 48
            color: AppTheme.colors.tertiaryContainer
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                spacing: 12
                AppIcon { name: "mark_email_unread"; color: AppTheme.colors.onTertiaryContainer }
                Text {
                    objectName: "agendaBannerText"
                    Layout.fillWidth: true
                    text: vm.bannerText
                    font: AppTheme.bodyMedium
                    color: AppTheme.colors.onTertiaryContainer
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: vm.openBanner()
            }
        }

        AsyncView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            screenModel: vm
            builder: Component {
                Item {
                    EmptyState {
                        objectName: "agendaEmpty"
                        anchors.fill: parent
                        visible: vm.rows.length === 0
                        iconName: vm.emptyIcon
                        title: vm.emptyTitle
                        message: vm.emptyMessage
                    }
                    ListView {
                        objectName: "agendaList"
                        anchors.fill: parent
                        visible: vm.rows.length > 0
                        clip: true
                        model: vm.rows
                        footer: Item { width: 1; height: 88 }
                        delegate: AppointmentRow {
                            required property var modelData
                            width: ListView.view.width
                            objectName: "agendaRow_" + modelData.id
                            leadingText: modelData.time
                            vehicleLabel: modelData.title
                            subtitle: modelData.subtitle
                            status: modelData.status
                            onClicked: vm.openAppointment(modelData.id)
                        }
                    }
                }
            }
        }
    }
}
