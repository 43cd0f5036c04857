import QtQuick
import Velmorant

// The app bar: surface colour with on-surface content, flat, rising to elevation 2 (and the
// surface-container tone) while content is scrolled under it. The title is not centred; the
// actions (children) sit on the right.
Item {
    id: bar
    property string title: ""
    property string navigationIconName: ""
    property bool scrolledUnder: false
    default property alias actions: actionRow.data
    signal navigationClicked()

    readonly property int elevation: AppTheme.appBarElevation(scrolledUnder)

    implicitHeight: AppTheme.appBarHeight
    z: 1

    Elevation {
        anchors.fill: parent
        level: bar.elevation
    }
    Rectangle {
        anchors.fill: parent
        color: bar.elevation > 0 ? AppTheme.colors.surfaceContainer : AppTheme.colors.surface
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    AppIconButton {
        id: navigation
        objectName: "topBarNavigation"
        visible: bar.navigationIconName !== ""
        iconName: bar.navigationIconName
        iconColor: AppTheme.colors.onSurface
        x: 4
        anchors.verticalCenter: parent.verticalCenter
        onClicked: bar.navigationClicked()
    }
    Text {
        anchors.left: navigation.visible ? navigation.right : parent.left
        anchors.leftMargin: navigation.visible ? 4 : 16
        anchors.right: actionRow.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        textFormat: Text.PlainText
        font: AppTheme.titleLarge
        color: AppTheme.colors.onSurface
        elide: Text.ElideRight
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }
}
