import QtQuick
import Velmorant

// The maintenance plans: the list, a sheet to create or edit one, and deleting after a confirmation.
AppScaffold {
    id: page
    objectName: "plansScreen"
    title: Localization.texts.adminPlans
    navigationIconName: "arrow_back"
    onNavigationClicked: AdaptiveNavigation.popOr("/staff/admin")
    actions: newPlan.toolbarActions
    floatingActions: PrimaryActionFab { primaryAction: newPlan }
    property string deletingId: ""

    PlansScreenModel {
        id: viewModel
        active: page.visible
    }
    PrimaryAction {
        id: newPlan
        icon: "add"
        label: Localization.texts.plansNew
        onTriggered: page.showPlanSheet("")
    }
    property string sheetPlanId: ""
    // The plan sheet for a new plan ("") or the plan with this id.
    function showPlanSheet(planId) {
        page.sheetPlanId = planId
        AdaptiveSheets.showAdaptiveSheet(page, planSheet, 520)
    }

    AsyncView {
        anchors.fill: parent
        screenModel: viewModel
        builder: Component {
            Item {
                EmptyState {
                    anchors.fill: parent
                    visible: viewModel.isEmpty
                    iconName: "event_repeat"
                    title: Localization.texts.plansEmpty
                    message: Localization.texts.adminWithoutPlan
                    actionLabel: Localization.texts.plansNew
                    actionCallback: function() { page.showPlanSheet("") }
                }
                ListView {
                    objectName: "plansList"
                    anchors.fill: parent
                    visible: !viewModel.isEmpty
                    clip: true
                    model: viewModel.plans
                    footer: Item { width: 1; height: 88 }
                    delegate: Column {
                        required property var modelData
                        required property int index
                        width: ListView.view.width
                        AppDivider { visible: index > 0; width: parent.width }
                        AppListRow {
                            objectName: "planRow_" + index
                            width: parent.width
                            text: modelData.name
                            subtitle: modelData.subtitle
                            leadingIconName: modelData.icon
                            AppIconButton {
                                id: menuButton
                                anchors.right: parent.right
                                anchors.rightMargin: 8
                                anchors.verticalCenter: parent.verticalCenter
                                iconName: "more_vert"
                                onClicked: menu.popup(menuButton, 0, menuButton.height)
                            }
                            AppMenu {
                                id: menu
                                AppMenuItem { text: Localization.texts.plansEdit; iconName: "edit"; onTriggered: page.showPlanSheet(modelData.id) }
                                AppMenuItem {
                                    text: Localization.texts.plansDelete
                                    iconName: "delete"
                                    onTriggered: {
                                        page.deletingId = modelData.id
                                        confirmDelete.open()
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    AppDialog {
        id: confirmDelete
        objectName: "deletePlanDialog"
        title: Localization.texts.plansDeleteQuestion
        Text {
            width: 312
            text: Localization.texts.plansDeleteMessage
            wrapMode: Text.Wrap
            font: AppTheme.bodyMedium
            color: AppTheme.colors.onSurfaceVariant
        }
        actions: [
            AppButton { variant: "text"; text: Localization.texts.dialogCancel; onClicked: confirmDelete.reject() },
            AppButton { objectName: "deletePlanAccept"; text: Localization.texts.plansDelete; onClicked: confirmDelete.accept() }
        ]
        onAccepted: viewModel.deletePlan(page.deletingId)
    }
    Component {
        id: planSheet
        Column {
            id: sheetContent
            objectName: "planSheet"
            property var sheet
            width: 440
            padding: 24
            spacing: 12

            PlanSheetModel {
                id: sheetModel
                planId: page.sheetPlanId
                onSaved: sheetContent.sheet.close(true)
                onChanged: if (nameField.text === "" && sheetModel.name !== "") nameField.text = sheetModel.name
            }
            Text { text: sheetModel.title; font: AppTheme.headlineSmall; color: AppTheme.colors.onSurface }
            AppTextField {
                id: nameField
                objectName: "planNameField"
                width: parent.width - 48
                label: Localization.texts.plansName
                errorText: sheetModel.nameError
            }
            AppDropDown {
                objectName: "planTypeField"
                width: parent.width - 48
                label: Localization.texts.plansVehicleType
                model: sheetModel.typeLabels
                currentIndex: sheetModel.typeIndex
                onActivated: index => sheetModel.typeIndex = index
            }
            Text { text: Localization.texts.plansHowOften; font: AppTheme.titleSmall; color: AppTheme.colors.onSurface }
            Text {
                width: parent.width - 48
                text: Localization.texts.plansWhicheverFirst
                font: AppTheme.bodySmall
                color: AppTheme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
            Repeater {
                model: sheetModel.intervals
                Row {
                    required property var modelData
                    required property int index
                    spacing: 8
                    AppTextField {
                        objectName: "intervalKm_" + index
                        width: sheetModel.canRemove ? 150 : 176
                        label: Localization.texts.plansKilometres
                        text: modelData.km
                        maximumLength: 7
                        inputMethodHints: Qt.ImhDigitsOnly
                        onTextEdited: {
                            const digits = text.replace(/[^0-9]/g, "")
                            if (digits !== text) text = digits
                            sheetModel.setKm(index, text)
                        }
                    }
                    AppTextField {
                        objectName: "intervalMonths_" + index
                        width: sheetModel.canRemove ? 150 : 176
                        label: Localization.texts.plansMonths
                        text: modelData.months
                        maximumLength: 4
                        inputMethodHints: Qt.ImhDigitsOnly
                        onTextEdited: {
                            const digits = text.replace(/[^0-9]/g, "")
                            if (digits !== text) text = digits
                            sheetModel.setMonths(index, text)
                        }
                    }
                    AppIconButton {
                        objectName: "intervalRemove_" + index
                        visible: sheetModel.canRemove
                        anchors.verticalCenter: parent.verticalCenter
                        iconName: "remove_circle_outline"
                        onClicked: sheetModel.removeInterval(index)
                    }
                }
            }
            AppButton {
                objectName: "addInterval"
                variant: "text"
                iconName: "add"
                text: Localization.texts.plansAddInterval
                onClicked: sheetModel.addInterval()
            }
            AppButton {
                objectName: "planSaveButton"
                width: parent.width - 48
                text: Localization.texts.save
                busy: sheetModel.busy
                enabled: !sheetModel.busy
                onClicked: sheetModel.save(nameField.text)
            }
        }
    }
}
