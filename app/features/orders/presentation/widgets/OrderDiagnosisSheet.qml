import QtQuick
import QtQuick.Controls
import Velmorant

// Writes the order's diagnosis. Closes once the page model reports it saved; after a failure it
// stays open with the text as typed (the page shows the error).
Column {
    id: root
    objectName: "orderDiagnosisSheet"
    property var sheet
    required property var pageModel
    readonly property real fieldWidth: width - 48

    width: parent ? parent.width : 440
    padding: 24
    spacing: 12
    bottomPadding: 24 + Qt.inputMethod.keyboardRectangle.height

    Connections {
        target: root.pageModel
        function onDiagnosisSaved() { root.sheet.close(true) }
    }

    Text { text: Localization.texts.orderPageDiagnosis; font: AppTheme.headlineSmall; color: AppTheme.colors.onSurface }
    Text { text: Localization.texts.orderPageDiagnosis; font: AppTheme.bodySmall; color: AppTheme.colors.onSurfaceVariant }
    Rectangle {
        width: root.fieldWidth
        height: 5 * 22 + 24
        radius: AppTheme.fieldRadius
        color: AppTheme.colors.surfaceContainerHighest
        border.width: diagnosis.activeFocus ? 2 : 1
        border.color: diagnosis.activeFocus ? AppTheme.colors.primary : AppTheme.colors.outlineVariant
        Flickable {
            id: flick
            anchors.fill: parent
            anchors.margins: 12
            clip: true
            contentHeight: diagnosis.implicitHeight
            TextEdit {
                id: diagnosis
                objectName: "diagnosisField"
                width: flick.width
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.PlainText
                selectByMouse: true
                font: AppTheme.bodyLarge
                color: AppTheme.colors.onSurface
                selectionColor: AppTheme.withAlpha(AppTheme.colors.primary, 0.4)
                Component.onCompleted: { text = root.pageModel.diagnosis; forceActiveFocus(); cursorPosition = length }
            }
        }
    }
    AppButton {
        objectName: "diagnosisSaveButton"
        width: root.fieldWidth
        text: Localization.texts.save
        busy: root.pageModel.busy
        enabled: !root.pageModel.busy
        onClicked: root.pageModel.saveDiagnosis(diagnosis.text)
    }
}
