import QtQuick
import Velmorant

// The detail of a two-pane window while nothing is selected.
Rectangle {
    objectName: "emptyDetailPane"
    color: AppTheme.colors.surfaceContainerLowest

    EmptyState {
        anchors.fill: parent
        iconName: "touch_app"
        title: Feedback.nothingSelectedTitle
        message: Feedback.nothingSelectedMessage
    }
}
