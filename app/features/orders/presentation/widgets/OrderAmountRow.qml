import QtQuick
import QtQuick.Layouts
import Velmorant

// A label and its amount at the right, on one line. Neither wraps: a wrapping label made the
// row's height wait on its width, and the layout left the amount on another row.
RowLayout {
    id: amountRow
    property string label
    property string amount
    property string amountName
    property color labelColor: AppTheme.colors.onSurface
    property color amountColor: AppTheme.colors.onSurface
    property bool strong: false
    Layout.fillWidth: true
    OrderPageText { Layout.fillWidth: true; wrapMode: TextEdit.NoWrap; text: amountRow.label; color: amountRow.labelColor }
    OrderPageText {
        objectName: amountRow.amountName
        wrapMode: TextEdit.NoWrap
        text: amountRow.amount
        color: amountRow.amountColor
        font.family: AppTheme.bodyMedium.family
        font.pixelSize: AppTheme.bodyMedium.pixelSize
        font.bold: amountRow.strong
    }
}
