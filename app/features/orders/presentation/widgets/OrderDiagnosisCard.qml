import QtQuick
import QtQuick.Layouts
import Velmorant

// The workshop's diagnosis, or a note that there is none yet; staff edit it.
OrderCard {
    id: card
    property bool hasDiagnosis: false
    property string diagnosis
    property bool editable: false
    signal editRequested()

    title: Localization.texts.orderPageDiagnosis
    action: AppButton {
        objectName: "orderEditDiagnosis"
        visible: card.editable
        variant: "text"
        text: Localization.texts.orderPageEdit
        onClicked: card.editRequested()
    }
    OrderPageText {
        objectName: "orderDiagnosis"
        Layout.fillWidth: true
        text: card.hasDiagnosis ? card.diagnosis : Localization.texts.orderPageNoDiagnosis
        color: card.hasDiagnosis ? AppTheme.colors.onSurface : AppTheme.colors.onSurfaceVariant
    }
}
