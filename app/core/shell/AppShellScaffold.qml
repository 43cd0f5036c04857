import QtQuick
import Velmorant

// The frame around the owner and staff shells: the role's destinations as a rail beside the
// pages on wider windows or a bottom bar under them on compact ones (only on a branch's first
// page), and on rail layouts the keyboard shortcuts. The shell's pages go inside it.
FocusScope {
    id: root
    required property AppRouter router
    default property alias content: body.data

    // Takes the keyboard focus when shown, so the shortcuts reach it.
    focus: visible

    AppShellModel {
        id: shell
        router: root.router
        windowSize: root.WindowSize.windowSize
        active: root.visible
    }

    AppNavigationRail {
        id: rail
        objectName: "shellRail"
        visible: shell.rail
        width: visible ? implicitWidth : 0
        height: parent.height
        extended: shell.extendedRail
        destinations: shell.destinations
        currentIndex: shell.selectedPosition
        onDestinationSelected: index => shell.select(index)
    }
    Rectangle {
        id: divider
        x: rail.width
        width: rail.visible ? 1 : 0
        height: parent.height
        visible: rail.visible
        color: AppTheme.colors.outlineVariant
    }
    Item {
        id: body
        x: divider.x + divider.width
        width: parent.width - x
        height: parent.height - (bar.visible ? bar.height : 0)
        clip: true
    }
    AppNavigationBar {
        id: bar
        objectName: "shellBottomBar"
        visible: shell.bottomBar
        width: parent.width
        height: implicitHeight
        anchors.bottom: parent.bottom
        destinations: shell.destinations
        currentIndex: shell.selectedPosition
        onDestinationSelected: index => shell.select(index)
    }

    // Ctrl+1 … Ctrl+5: the shown destinations, as many digits as there are.
    component DestinationShortcut: Shortcut {
        required property int position
        sequence: "Ctrl+" + (position + 1)
        enabled: root.visible && shell.rail && position < shell.destinations.length
        onActivated: shell.select(position)
    }
    DestinationShortcut { position: 0 }
    DestinationShortcut { position: 1 }
    DestinationShortcut { position: 2 }
    DestinationShortcut { position: 3 }
    DestinationShortcut { position: 4 }

    Shortcut {
        sequence: "Ctrl+N"
        enabled: root.visible && shell.creationShortcuts
        onActivated: shell.createOrder()
    }
    Shortcut {
        sequence: "Ctrl+Shift+N"
        enabled: root.visible && shell.creationShortcuts
        onActivated: shell.createAppointment()
    }
}
