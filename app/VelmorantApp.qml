import QtQuick

// The application's root. For now it shows the splash page.
Item {
    id: root
    anchors.fill: parent

    SplashScreen {
        anchors.fill: parent
    }
}
