import QtQuick

// Lay it under the content of a page, sheet or dialog: it takes the pointer events that fall
// there and that nothing above took, so none reaches what lies behind. That is every press (also
// one only a tap handler above saw: such a handler leaves the press free, and the next tap handler
// behind would tap as well), the hover (no tooltip of a covered control) and the wheel.
MouseArea {
    acceptedButtons: Qt.AllButtons
    hoverEnabled: true
    onWheel: wheel => wheel.accepted = true

    // Holds a press nothing else holds; a tap handler above still taps, and a list or a drag
    // handler takes the press over once it moves.
    TapHandler {
        gesturePolicy: TapHandler.WithinBounds
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
    }
}
