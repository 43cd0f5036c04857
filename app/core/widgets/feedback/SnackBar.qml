import QtQuick
import Velmorant

// One snack bar: the text and a close button. Plain: the inverse-surface colours; error: the
// error-container colours.
Rectangle {
    id: bar
    required property string text
    property bool isError: false
    signal closeClicked()

    objectName: "snackBar"
    implicitHeight: Math.max(48, label.implicitHeight + 28)
    radius: 4
    color: isError ? AppTheme.colors.errorContainer : AppTheme.colors.inverseSurface

    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    Text {
        id: label
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: close.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        text: bar.text
        wrapMode: Text.Wrap
        font: AppTheme.bodyMedium
        color: bar.isError ? AppTheme.colors.onErrorContainer : AppTheme.colors.onInverseSurface
    }
    AppIconButton {
        id: close
        objectName: "snackBarClose"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        iconName: "close"
        toolTip: Feedback.closeText
        iconColor: bar.isError ? AppTheme.colors.onErrorContainer : AppTheme.colors.onInverseSurface
        onClicked: bar.closeClicked()
    }
}
