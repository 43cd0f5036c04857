import QtQuick
import QtQuick.Layouts
import Velmorant

// Where the quote stands, with its icon.
OrderCard {
    id: card
    property string iconName
    property string text

    showTitle: false
    RowLayout {
        Layout.fillWidth: true
        spacing: 12
        AppIcon { name: card.iconName; color: AppTheme.colors.primary }
        OrderPageText { objectName: "orderQuoteText"; Layout.fillWidth: true; text: card.text }
    }
}
