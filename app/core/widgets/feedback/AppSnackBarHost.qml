import QtQuick
import Velmorant

// The window's snack-bar area: lay it over the whole window. Snack bars rise at the bottom
// (full width less 8 on each side on compact windows, at most 560 elsewhere); a leaving one fades
// out while the next one comes in.
SnackBarHost {
    id: host
    z: 1000

    Repeater {
        model: host.entries
        delegate: SnackBar {
            id: bar
            required property int entryId
            required property bool leaving
            required property bool error

            isError: error
            width: WindowSize.isCompact ? host.width - 16 : Math.min(560, host.width - 48)
            x: (host.width - width) / 2
            y: host.height - height - (WindowSize.isCompact ? 8 : 24) + (shown ? 0 : 16)
            opacity: shown ? 1 : 0
            property bool shown: false
            Component.onCompleted: shown = !leaving
            onLeavingChanged: if (leaving) shown = false
            onCloseClicked: host.dismiss(entryId)

            Behavior on opacity {
                NumberAnimation {
                    duration: bar.shown ? 150 : 120
                    onRunningChanged: if (!running && bar.leaving) host.remove(bar.entryId)
                }
            }
            Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        }
    }
}
