pragma Singleton
import QtQuick
import Velmorant

// showAdaptiveSheet(context, builder, maxWidth, scrollable = true): a bottom sheet on compact
// windows, a dialog elsewhere; returns a promise of the value it closed with (undefined when it
// was dismissed). Content that declares a `sheet` property gets the surface and closes it with
// `sheet.close(value)`.
QtObject {
    readonly property Component surfaceComponent: Qt.createComponent("AdaptiveSheetSurface.qml")

    function showAdaptiveSheet(context, builder, maxWidth, scrollable) {
        return new Promise(resolve => {
            const surface = surfaceComponent.createObject(context, {
                builder: builder,
                maxWidth: maxWidth,
                scrollable: scrollable !== false
            })
            surface.finished.connect(value => {
                resolve(value)
                surface.destroy()
            })
            surface.open()
        })
    }
}
