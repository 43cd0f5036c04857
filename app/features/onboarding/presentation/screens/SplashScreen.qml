import QtQuick
import Velmorant

// The first page a person meets while the app starts: the mark on the brand's dark blue, and an
// indeterminate bar under it. No text and no controls.
Rectangle {
    id: page
    objectName: "splashScreen"
    color: "#00072f"

    Column {
        anchors.centerIn: parent
        spacing: 40

        VelmorantLogo {
            id: logo
            objectName: "splashLogo"
            width: SplashLayout.logoWidth(page.width)
        }
        Rectangle {
            id: track
            objectName: "splashProgress"
            anchors.horizontalCenter: parent.horizontalCenter
            width: logo.width * 0.7
            height: 3
            color: "#33ffffff"
            clip: true

            Rectangle {
                id: bar
                width: track.width * 0.35
                height: track.height
                color: "#f57c1f"
                XAnimator on x {
                    from: -bar.width
                    to: track.width
                    duration: 1400
                    easing.type: Easing.InOutQuad
                    loops: Animation.Infinite
                    running: page.visible
                }
            }
        }
    }
}
