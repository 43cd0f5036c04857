import QtQuick
import Velmorant

// The slots of a day as choice chips; full and too-soon ones are shown disabled.
Item {
    id: picker
    // {key, label, available, text, selected} per slot, as the forms' models give them.
    property var slotChips: []
    signal chosen(string key)

    implicitWidth: 320
    implicitHeight: slotChips.length === 0 ? empty.implicitHeight + 32 : flow.implicitHeight

    Text {
        id: empty
        objectName: "slotPickerEmpty"
        anchors.centerIn: parent
        visible: picker.slotChips.length === 0
        text: Localization.texts.appointmentNoSlots
        font: AppTheme.bodyMedium
        color: AppTheme.colors.onSurfaceVariant
    }
    Flow {
        id: flow
        width: parent.width
        spacing: 8
        visible: picker.slotChips.length > 0
        Repeater {
            model: picker.slotChips
            delegate: AppChip {
                required property var modelData
                objectName: "slot_" + modelData.key
                text: modelData.text
                enabled: modelData.available
                checkable: true
                checked: modelData.selected
                onClicked: {
                    checked = Qt.binding(() => modelData.selected);
                    picker.chosen(modelData.key);
                }
            }
        }
    }
}
