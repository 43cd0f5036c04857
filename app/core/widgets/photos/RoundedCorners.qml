import QtQuick
import QtQuick.Shapes
import Velmorant

// Rounds the corners of whatever lies below it by painting the corner areas in the colour behind
// it (`backdrop`), so images need no shader to look clipped.
Shape {
    id: root
    property real radius: 12
    property color backdrop: AppTheme.colors.surface
    readonly property real r: Math.min(radius, width / 2, height / 2)

    antialiasing: true
    ShapePath {
        fillColor: root.backdrop
        strokeColor: "transparent"
        fillRule: ShapePath.OddEvenFill
        // The whole box…
        startX: 0; startY: 0
        PathLine { x: root.width; y: 0 }
        PathLine { x: root.width; y: root.height }
        PathLine { x: 0; y: root.height }
        PathLine { x: 0; y: 0 }
        // …minus the rounded box inside it.
        PathMove { x: root.r; y: 0 }
        PathLine { x: root.width - root.r; y: 0 }
        PathArc { x: root.width; y: root.r; radiusX: root.r; radiusY: root.r }
        PathLine { x: root.width; y: root.height - root.r }
        PathArc { x: root.width - root.r; y: root.height; radiusX: root.r; radiusY: root.r }
        PathLine { x: root.r; y: root.height }
        PathArc { x: 0; y: root.height - root.r; radiusX: root.r; radiusY: root.r }
        PathLine { x: 0; y: root.r }
        PathArc { x: root.r; y: 0; radiusX: root.r; radiusY: root.r }
    }
}
