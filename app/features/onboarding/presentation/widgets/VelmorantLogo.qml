import QtQuick
import QtQuick.Shapes

// The program's mark, drawn on a 100 × 100 grid scaled to the item's width: an open gauge ring
// around a "V" whose right stroke carries the accent colour, with the gauge's tip at the top.
Item {
    id: logo
    property color inkColor: "#ffffff"
    property color accentColor: "#f57c1f"
    readonly property real unit: width / 100

    implicitWidth: 100
    implicitHeight: width

    Shape {
        anchors.fill: parent
        // Smooth edges: the geometry renderer of this Qt draws curves without antialiasing.
        layer.enabled: true
        layer.samples: 4

        // The gauge ring, open at the bottom.
        ShapePath {
            strokeColor: logo.inkColor
            strokeWidth: 5 * logo.unit
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: 50 * logo.unit
                centerY: 50 * logo.unit
                radiusX: 44 * logo.unit
                radiusY: 44 * logo.unit
                startAngle: 130
                sweepAngle: 280
            }
        }
        // The left stroke of the V.
        ShapePath {
            strokeColor: logo.inkColor
            strokeWidth: 10 * logo.unit
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            startX: 29 * logo.unit
            startY: 32 * logo.unit
            PathLine { x: 50 * logo.unit; y: 72 * logo.unit }
        }
        // The right stroke, in the accent colour.
        ShapePath {
            strokeColor: logo.accentColor
            strokeWidth: 10 * logo.unit
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            startX: 50 * logo.unit
            startY: 72 * logo.unit
            PathLine { x: 71 * logo.unit; y: 32 * logo.unit }
        }
        // The gauge's tip.
        ShapePath {
            strokeColor: "transparent"
            fillColor: logo.accentColor
            startX: 50 * logo.unit
            startY: 13 * logo.unit
            PathLine { x: 55 * logo.unit; y: 22 * logo.unit }
            PathLine { x: 45 * logo.unit; y: 22 * logo.unit }
            PathLine { x: 50 * logo.unit; y: 13 * logo.unit }
        }
    }
}
