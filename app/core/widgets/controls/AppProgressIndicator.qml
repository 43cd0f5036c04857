import QtQuick
import QtQuick.Shapes
import QtQuick.Templates as T
import Velmorant

// A circular progress indicator turning while `running`.
T.BusyIndicator {
    id: control
    implicitWidth: 48
    implicitHeight: 48
    padding: 4

    contentItem: Shape {
        id: shape
        implicitWidth: 40
        implicitHeight: 40
        visible: control.running
        antialiasing: true

        ShapePath {
            strokeColor: AppTheme.colors.primary
            strokeWidth: 4
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: shape.width / 2
                centerY: shape.height / 2
                radiusX: shape.width / 2 - 2
                radiusY: shape.height / 2 - 2
                startAngle: -90
                sweepAngle: 270
            }
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1200
            loops: Animation.Infinite
            running: control.running && control.visible
        }
    }
}
