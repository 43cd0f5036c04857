import QtQuick
import Velmorant

// The body of a sheet holding a scrolling list. Compact: starts at `initialFraction` of the window
// height and can be dragged by its top edge up to the whole window; the builder's item gets this
// body as its `scrollController` when it declares one. Wider: 0.7 of the window height, at most
// 560, and no controller.
Item {
    id: body
    property Component builder
    property real initialFraction: 0.8
    property real fraction: initialFraction
    readonly property bool compact: WindowSize.isCompact

    implicitHeight: compact ? WindowSize.windowHeight * fraction : AdaptiveSheetGeometry.bodyHeight(WindowSize.windowHeight)
    implicitWidth: 360

    function expand() { fraction = 1 }

    Loader {
        anchors.fill: parent
        sourceComponent: body.builder
        onLoaded: if ("scrollController" in item) item.scrollController = body.compact ? body : null
    }
    DragHandler {
        enabled: body.compact
        target: null
        xAxis.enabled: false
        property real startFraction: body.fraction
        onActiveChanged: if (active) startFraction = body.fraction
        onTranslationChanged: {
            const height = Math.max(1, WindowSize.windowHeight)
            body.fraction = Math.max(0.25, Math.min(1, startFraction - translation.y / height))
        }
    }
}
