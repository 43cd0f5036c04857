import QtQuick
import Velmorant

// A text of a vehicle page that can be selected and copied; stored values are shown as plain text.
TextEdit {
    readOnly: true
    selectByMouse: true
    persistentSelection: false
    activeFocusOnPress: true
    textFormat: TextEdit.PlainText
    wrapMode: TextEdit.Wrap
    font: AppTheme.bodyMedium
    color: AppTheme.colors.onSurface
    selectionColor: AppTheme.colors.primaryContainer
    selectedTextColor: AppTheme.colors.onPrimaryContainer
}
