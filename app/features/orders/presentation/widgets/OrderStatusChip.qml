import QtQuick
import Velmorant

// An order's state on a pill in its colour family.
StatusPill {
    id: chip
    required property string status
    family: OrderStatusStyle.family(status)
    label: OrderStatusStyle.label(chip.status, Localization.texts)
}
