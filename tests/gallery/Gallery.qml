import QtQuick
import Velmorant

// Every control and feedback component on one page, for screenshots and the smoke test.
// `open(name)` opens one of the surfaces: dialog, menu, sheet, date, time, dropdown, adaptive,
// adaptiveList, push (a page onto the small stack), snack, error.
AppScaffold {
    id: gallery
    title: "Control gallery"
    navigationIconName: "menu"
    scrollTarget: page
    actions: [
        AppIconButton { iconName: "search"; toolTip: "Search" },
        PrimaryActionButton { primaryAction: newOrder }
    ]
    floatingActions: PrimaryActionFab { primaryAction: newOrder }

    function open(name) {
        if (name === "dialog") dialog.open()
        else if (name === "menu") menu.popup(menuButton, 0, menuButton.height)
        else if (name === "sheet") sheet.open()
        else if (name === "date") datePicker.open()
        else if (name === "time") timePicker.open()
        else if (name === "dropdown") dropDown.popup.open()
        else if (name === "adaptive") AdaptiveSheets.showAdaptiveSheet(gallery, adaptiveContent, 520)
        else if (name === "adaptiveList") AdaptiveSheets.showAdaptiveSheet(gallery, adaptiveList, 560, false)
        else if (name === "push") stack.push(stackPage, { title: "Page " + (stack.depth + 1) })
        else if (name === "snack") Feedback.showMessageSnackBar(gallery, "Vehicle saved")
        else if (name === "error") Feedback.showErrorSnackBar(gallery, "raw failure text")
    }

    PrimaryAction {
        id: newOrder
        icon: "add"
        label: "New order"
    }

    Flickable {
        id: page
        anchors.fill: parent
        contentHeight: content.implicitHeight + 48
        clip: true

        Column {
            id: content
            x: 24
            y: 16
            width: page.width - 48
            spacing: 16

            Text { text: "Buttons"; font: AppTheme.titleMedium; color: AppTheme.colors.onSurface }
            Flow {
                width: parent.width
                spacing: 8
                AppButton { text: "Filled" }
                AppButton { text: "Tonal"; variant: "tonal" }
                AppButton { text: "Outlined"; variant: "outlined" }
                AppButton { text: "Text"; variant: "text" }
                AppButton { text: "Elevated"; variant: "elevated" }
                AppButton { text: "With icon"; iconName: "add" }
                AppButton { text: "Disabled"; enabled: false }
                AppButton { text: "Disabled"; variant: "outlined"; enabled: false }
                AppIconButton { iconName: "favorite"; toolTip: "Standard" }
                AppIconButton { iconName: "edit"; variant: "filled"; filledIcon: true }
                AppIconButton { iconName: "share"; variant: "tonal" }
                AppIconButton { iconName: "delete"; variant: "outlined" }
                AppFab { text: "Extended" }
                AppFab {}
            }

            Text { text: "Text fields and choices"; font: AppTheme.titleMedium; color: AppTheme.colors.onSurface }
            Flow {
                width: parent.width
                spacing: 12
                AppTextField { label: "Plate"; supportingText: "As on the registration" }
                AppTextField { label: "Customer"; text: "Ana Ruiz"; leadingIconName: "person" }
                AppTextField { label: "E-mail"; text: "ana@"; errorText: "Enter a valid e-mail address" }
                AppTextField { placeholderText: "Search vehicles"; leadingIconName: "search" }
                AppTextField { label: "Disabled"; text: "Read only"; enabled: false }
                AppTextField {
                    id: password
                    label: "Password"
                    text: "secret"
                    echoMode: reveal ? TextInput.Normal : TextInput.Password
                    property bool reveal: false
                    trailingIconName: reveal ? "visibility_off" : "visibility"
                    onTrailingClicked: reveal = !reveal
                }
                AppTextField { label: "Amount"; text: "1250.50"; suffixText: "MXN" }
                AppDropDown {
                    id: dropDown
                    label: "Role"
                    model: ["Administrator", "Service advisor", "Mechanic", "Front desk", "Tow operator"]
                }
            }
            Flow {
                width: parent.width
                spacing: 8
                AppChip { text: "Open"; checkable: true; checked: true }
                AppChip { text: "In progress"; checkable: true }
                AppChip { text: "Call customer"; iconName: "call" }
                AppChip { text: "Disabled"; enabled: false }
            }
            Flow {
                width: parent.width
                spacing: 8
                AppSwitch { checked: true }
                AppSwitch {}
                AppSwitch { text: "Notifications"; checked: true }
                AppCheckBox { text: "Checked"; checked: true }
                AppCheckBox { text: "Unchecked" }
                AppCheckBox { text: "Partial"; tristate: true; checkState: Qt.PartiallyChecked }
                AppRadioButton { text: "Cash"; checked: true }
                AppRadioButton { text: "Card" }
            }

            Text { text: "Cards and list rows"; font: AppTheme.titleMedium; color: AppTheme.colors.onSurface }
            Flow {
                width: parent.width
                spacing: 12
                AppCard {
                    width: 360
                    Column {
                        width: parent.width
                        AppListRow { width: parent.width; text: "Toyota Corolla"; subtitle: "ABC-123 · 45,200 km"; leadingIconName: "directions_car"; trailingIconName: "chevron_right" }
                        AppDivider { width: parent.width }
                        AppListRow { width: parent.width; text: "Oil change"; trailingText: "10:30"; leadingIconName: "build" }
                        AppDivider { width: parent.width }
                        AppListRow { width: parent.width; text: "Selected row"; highlighted: true; leadingIconName: "event" }
                    }
                }
                AppCard {
                    width: 280
                    height: 230
                    EmptyState {
                        anchors.fill: parent
                        iconName: "inbox"
                        title: "No messages"
                        message: "Conversations appear here."
                        actionLabel: "New"
                        actionCallback: function() {}
                    }
                }
                AppCard {
                    width: 280
                    height: 180
                    padding: 0
                    AsyncView {
                        anchors.fill: parent
                        status: AsyncView.Status.Failed
                        error: "raw failure text"
                    }
                }
                AppCard {
                    width: 120
                    height: 180
                    AsyncView {
                        anchors.fill: parent
                        status: AsyncView.Status.Loading
                    }
                }
            }

            Text { text: "Navigation"; font: AppTheme.titleMedium; color: AppTheme.colors.onSurface }
            Row {
                spacing: 12
                readonly property var destinations: [
                    { icon: "calendar_month", selectedIcon: "calendar_month", label: "Schedule", badge: 0 },
                    { icon: "build", selectedIcon: "build", label: "Workshop", badge: 0 },
                    { icon: "people", selectedIcon: "people", label: "Customers", badge: 0 },
                    { icon: "inbox", selectedIcon: "inbox", label: "Inbox", badge: 3 },
                    { icon: "more_horiz", selectedIcon: "more_horiz", label: "More", badge: 0 }
                ]
                AppNavigationRail {
                    id: rail
                    height: 420
                    destinations: parent.destinations
                    currentIndex: 1
                    onDestinationSelected: index => currentIndex = index
                }
                AppNavigationRail {
                    height: 420
                    extended: true
                    destinations: parent.destinations
                    currentIndex: 3
                    onDestinationSelected: index => currentIndex = index
                }
                Column {
                    spacing: 12
                    AppNavigationBar {
                        width: 420
                        destinations: parent.parent.destinations
                        currentIndex: 0
                        onDestinationSelected: index => currentIndex = index
                    }
                    Row {
                        spacing: 8
                        AppButton { id: menuButton; text: "Menu"; variant: "tonal"; onClicked: gallery.open("menu") }
                        AppButton { text: "Dialog"; variant: "tonal"; onClicked: gallery.open("dialog") }
                        AppButton { text: "Sheet"; variant: "tonal"; onClicked: gallery.open("sheet") }
                    }
                    Row {
                        spacing: 8
                        AppButton { text: "Date"; variant: "tonal"; onClicked: gallery.open("date") }
                        AppButton { text: "Time"; variant: "tonal"; onClicked: gallery.open("time") }
                        AppButton { text: "Adaptive"; variant: "tonal"; onClicked: gallery.open("adaptive") }
                        AppButton { text: "Snack"; variant: "tonal"; onClicked: gallery.open("snack") }
                    }
                    AppStackView {
                        id: stack
                        width: 520
                        height: 80
                        clip: true
                        initialItem: stackPage
                    }
                    PaneShell {
                        width: 520
                        height: 260
                        listWidth: 160
                        list: Component { Rectangle { color: AppTheme.colors.surfaceContainerLow } }
                        AdaptiveRoot {
                            anchors.fill: parent
                            list: Component { Text { text: "List page"; color: AppTheme.colors.onSurface } }
                        }
                    }
                }
            }
        }
    }

    AppMenu {
        id: menu
        AppMenuItem { text: "Edit"; iconName: "edit" }
        AppMenuItem { text: "Duplicate"; iconName: "content_copy" }
        AppMenuItem { text: "Delete"; iconName: "delete" }
    }

    AppDialog {
        id: dialog
        title: "Cancel the appointment?"
        Text {
            width: 312
            text: "The customer will get a notification that the appointment was cancelled."
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
            color: AppTheme.colors.onSurfaceVariant
        }
        actions: [
            AppButton { variant: "text"; text: "Keep"; onClicked: dialog.reject() },
            AppButton { variant: "text"; text: "Cancel appointment"; onClicked: dialog.accept() }
        ]
    }

    AppBottomSheet {
        id: sheet
        Column {
            width: sheet.width
            Repeater {
                model: ["Call the customer", "Send a message", "Open the vehicle file"]
                AppListRow { required property string modelData; width: sheet.width; text: modelData; leadingIconName: "chevron_right" }
            }
        }
    }

    AppDatePicker {
        id: datePicker
        firstDate: new Date(2026, 11, 3)
        lastDate: new Date(2027, 5, 30)
        initialDate: new Date(2026, 11, 14)
    }

    AppTimePicker {
        id: timePicker
        hour: 14
        minute: 30
    }

    Component {
        id: adaptiveContent
        Column {
            property var sheet
            padding: 24
            spacing: 16
            Text { text: "Add payment"; font: AppTheme.headlineSmall; color: AppTheme.colors.onSurface }
            AppTextField { label: "Amount"; width: 360 }
            AppButton { text: "Save"; onClicked: sheet.close("saved") }
        }
    }

    Component {
        id: adaptiveList
        AdaptiveSheetBody {
            initialFraction: 0.8
            builder: Component {
                ListView {
                    property var scrollController
                    clip: true
                    model: 30
                    delegate: AppListRow {
                        required property int index
                        width: ListView.view.width
                        text: "Vehicle " + (index + 1)
                        subtitle: "Plate " + (1000 + index)
                        leadingIconName: "directions_car"
                    }
                }
            }
        }
    }

    Component {
        id: stackPage
        Rectangle {
            property string title
            color: AppTheme.colors.surfaceContainerLow
            Text { anchors.centerIn: parent; text: parent.title; font: AppTheme.titleMedium; color: AppTheme.colors.onSurface }
        }
    }

    AppSnackBarHost {
        anchors.fill: parent
    }
}
