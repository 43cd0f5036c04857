import QtQuick
import Velmorant

// The edit form of a vehicle: at once for a vehicle handed over, else once it is loaded.
Item {
    id: page
    objectName: "vehicleEditScreen"
    property string vehicleId
    property var vehicle
    readonly property bool handedOver: page.vehicle !== undefined && page.vehicle !== null

    Loader {
        anchors.fill: parent
        active: page.handedOver
        sourceComponent: VehicleFormScreen { vehicle: page.vehicle }
    }
    Loader {
        anchors.fill: parent
        active: !page.handedOver
        sourceComponent: Item {
            VehicleEditScreenModel {
                id: loader
                vehicleId: page.vehicleId
                active: page.visible
            }
            Loader {
                anchors.fill: parent
                active: loader.vehicle !== undefined && loader.vehicle !== null
                sourceComponent: VehicleFormScreen { vehicle: loader.vehicle }
            }
            AppScaffold {
                anchors.fill: parent
                visible: loader.vehicle === undefined || loader.vehicle === null
                title: Localization.texts.vehicleEditTitle
                navigationIconName: "arrow_back"
                onNavigationClicked: AdaptiveNavigation.popOr("/staff/vehicles/" + page.vehicleId)
                AsyncView {
                    anchors.fill: parent
                    screenModel: loader
                    builder: Component {
                        Text {
                            objectName: "vehicleMissing"
                            visible: loader.missing
                            text: Localization.texts.vehicleNoLongerExists
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            wrapMode: Text.Wrap
                            font: AppTheme.bodyLarge
                            color: AppTheme.colors.onSurfaceVariant
                        }
                    }
                }
            }
        }
    }
}
