import QtQuick
import Velmorant

// The application's root: the router's pages inside the starters that wrap every page, the theme
// of the chosen mode (a change fades over 200 ms, linearly), and the window title.
Item {
    id: root
    anchors.fill: parent

    VelmorantAppModel {
        id: app
    }

    Binding {
        target: root.Window.window
        when: root.Window.window !== null
        property: "title"
        value: app.title
    }
    Binding {
        target: app.router
        when: app.router !== null
        property: "twoPane"
        value: root.WindowSize.isTwoPane
    }

    Rectangle {
        id: page
        anchors.fill: parent
        color: AppTheme.colors.surface

        PushStarter {
            anchors.fill: parent
            LostPhotoStarter {
                anchors.fill: parent
                RouterOutlet {
                    anchors.fill: parent
                    router: app.router
                    visible: app.router !== null
                }
            }
        }
        // The window's snack bars, over every page.
        AppSnackBarHost {
            objectName: "appSnackBarHost"
            anchors.fill: parent
        }
    }

    // The theme follows the model; a change shows the last frame of the old look over the new
    // one and fades it out.
    property bool appliedDark: false
    Component.onCompleted: {
        appliedDark = app.dark;
        AppTheme.dark = app.dark;
    }
    Connections {
        target: app
        function onChanged() {
            if (app.dark === root.appliedDark)
                return;
            root.appliedDark = app.dark;
            // Before the first layout there is no old look to fade out.
            const canFade = page.width > 0 && page.height > 0 && root.Window.window !== null;
            const shown = canFade && page.grabToImage(result => {
                previous.source = result.url;
                AppTheme.dark = root.appliedDark;
                fade.restart();
            });
            if (!shown)
                AppTheme.dark = root.appliedDark;
        }
    }
    Image {
        id: previous
        objectName: "themeChangeFade"
        anchors.fill: parent
        visible: fade.running
        opacity: 0
        NumberAnimation {
            id: fade
            target: previous
            property: "opacity"
            from: 1
            to: 0
            duration: 200
            easing.type: Easing.Linear
            onFinished: previous.source = ""
        }
    }
}
