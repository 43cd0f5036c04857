import QtQuick
import QtQuick.Templates as T
import Velmorant

// A page stack with the desktop page transition: the new page fades in while it moves forwards
// a little, the old one fades out.
T.StackView {
    id: control
    readonly property int duration: AppTheme.pageTransitionDuration

    pushEnter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: control.duration; easing.type: Easing.OutCubic }
        NumberAnimation { property: "x"; from: control.width * 0.1; to: 0; duration: control.duration; easing.type: Easing.OutCubic }
    }
    pushExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: control.duration / 2 }
    }
    popEnter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: control.duration; easing.type: Easing.OutCubic }
    }
    popExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: control.duration / 2 }
        NumberAnimation { property: "x"; from: 0; to: control.width * 0.1; duration: control.duration / 2 }
    }
    replaceEnter: pushEnter
    replaceExit: pushExit
}
