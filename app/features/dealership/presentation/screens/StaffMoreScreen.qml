import QtQuick
import Velmorant

// The staff "More" hub: the dealership with its customer code, the member's role, administration
// (administrators), fault reports, then alerts, settings and sign-out.
AppScaffold {
    id: page
    objectName: "staffMoreScreen"
    title: Localization.texts.moreTitle
    scrollTarget: flick

    StaffMoreScreenModel {
        id: viewModel
        active: page.visible
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 16
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            width: flick.width

            AppCard {
                objectName: "dealershipCard"
                visible: viewModel.hasDealership
                x: 16
                width: parent.width - 32
                Column {
                    width: parent.width
                    spacing: 4
                    SectionLabel { text: Localization.texts.moreDealershipLabel }
                    Text {
                        objectName: "dealershipName"
                        width: parent.width
                        text: viewModel.dealershipName
                        font: AppTheme.titleLarge
                        color: AppTheme.colors.onSurface
                        wrapMode: Text.Wrap
                    }
                    Text {
                        text: viewModel.dealershipLine
                        font: AppTheme.bodyMedium
                        color: AppTheme.colors.onSurfaceVariant
                    }
                    Column {
                        visible: viewModel.customerCode !== ""
                        width: parent.width
                        spacing: 8
                        topPadding: 12
                        Text {
                            text: Localization.texts.moreCustomerCode
                            font: AppTheme.labelLarge
                            color: AppTheme.colors.onSurfaceVariant
                        }
                        Row {
                            spacing: 8
                            Rectangle {
                                width: codeText.implicitWidth + 32
                                height: codeText.implicitHeight + 16
                                radius: 12
                                color: AppTheme.colors.primaryContainer
                                Text {
                                    id: codeText
                                    objectName: "customerCode"
                                    anchors.centerIn: parent
                                    text: viewModel.customerCode
                                    font.family: AppTheme.headlineSmall.family
                                    font.pixelSize: AppTheme.headlineSmall.pixelSize
                                    font.weight: Font.Bold
                                    font.letterSpacing: 4
                                    color: AppTheme.colors.onPrimaryContainer
                                }
                            }
                            AppIconButton {
                                objectName: "copyCustomerCode"
                                anchors.verticalCenter: parent.verticalCenter
                                iconName: "content_copy"
                                toolTip: Localization.texts.adminCopy
                                onClicked: viewModel.copyCode()
                            }
                        }
                        Text {
                            width: parent.width
                            text: Localization.texts.moreCodeNote
                            font: AppTheme.bodySmall
                            color: AppTheme.colors.onSurfaceVariant
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }
            AppListRow {
                objectName: "roleRow"
                visible: viewModel.roleLabel !== ""
                width: parent.width
                text: Localization.texts.moreYourRole
                leadingIconName: "badge"
                trailingText: viewModel.roleLabel
            }
            AppListRow {
                objectName: "administrationRow"
                visible: viewModel.showAdministration
                width: parent.width
                text: Localization.texts.moreAdministration
                leadingIconName: "admin_panel_settings"
                trailingIconName: "chevron_right"
                onClicked: AdaptiveNavigation.openDetail(page, "/staff/admin")
            }
            AppListRow {
                objectName: "faultReportsRow"
                visible: viewModel.showFaultReports
                width: parent.width
                text: Localization.texts.moreFaultReports
                leadingIconName: "report_problem"
                trailingIconName: "chevron_right"
                onClicked: AdaptiveNavigation.openDetail(page, "/staff/support")
            }
            HubTiles { width: parent.width }
        }
    }
}
