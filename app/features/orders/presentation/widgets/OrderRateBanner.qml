import QtQuick
import QtQuick.Layouts
import Velmorant

// Invites the owner to rate the visit; a tap opens the rating.
AppCard {
    id: banner
    signal tapped()

    color: AppTheme.colors.primaryContainer
    contentHeight: bannerRow.implicitHeight
    RowLayout {
        id: bannerRow
        anchors.fill: parent
        spacing: 16
        AppIcon { name: "star_outline"; color: AppTheme.colors.onPrimaryContainer }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: Localization.texts.orderPageRateTitle
                font: AppTheme.titleMedium
                color: AppTheme.colors.onPrimaryContainer
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: Localization.texts.orderPageRateSubtitle
                font: AppTheme.bodyMedium
                color: AppTheme.colors.onPrimaryContainer
                wrapMode: Text.Wrap
            }
        }
    }
    TapHandler { onTapped: banner.tapped() }
}
