import QtQuick

// A centred sentence as wide as it reads on one line, wrapping once `room` is narrower than that.
// Its width comes from the sentence measured apart, never from the laid-out text's own implicit
// width, which follows the width it is given (a binding on both loops in boxes narrower than a word).
Text {
    id: fitted
    // The width the sentence may take; its natural width when nothing sets it.
    property real room: naturalWidth
    readonly property real naturalWidth: Math.ceil(natural.advanceWidth)

    width: Math.max(0, Math.min(naturalWidth, room))
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.Wrap

    TextMetrics {
        id: natural
        font: fitted.font
        text: fitted.text
    }
}
