import QtQuick
import Velmorant

// A text of the order page that can be selected and copied.
TextEdit {
    readOnly: true
    selectByMouse: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    font: AppTheme.bodyMedium
    color: AppTheme.colors.onSurface
    selectionColor: AppTheme.withAlpha(AppTheme.colors.primary, 0.4)
    selectedTextColor: AppTheme.colors.onSurface
}
