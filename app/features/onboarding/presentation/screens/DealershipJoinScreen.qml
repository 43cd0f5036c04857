import QtQuick
import Velmorant

// Joining an existing dealership with the invite code its administrator gives.
OnboardingScaffold {
    id: page
    objectName: "dealershipJoinScreen"
    title: Localization.texts.dealershipJoinTitle
    subtitle: Localization.texts.dealershipJoinSubtitle

    DealershipJoinScreenModel {
        id: viewModel
        active: page.visible
    }

    function join() {
        viewModel.join(codeField.text);
    }

    Item {
        width: parent.width
        height: Math.max(codeField.height, codeField.fieldHeight + 4 + counter.implicitHeight)

        AppTextField {
            id: codeField
            objectName: "inviteCodeField"
            width: parent.width
            label: Localization.texts.dealershipInviteCode
            placeholderText: Localization.texts.dealershipInviteCodeHint
            inputMethodHints: Qt.ImhPreferUppercase | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
            errorText: viewModel.codeError
            // Every edit (typed or pasted) keeps only letters and digits, in capitals, at most 8.
            onTextEdited: {
                const filtered = viewModel.filter(text, cursorPosition);
                if (filtered.text !== text) {
                    text = filtered.text;
                    cursorPosition = filtered.cursor;
                }
            }
            onAccepted: if (!viewModel.busy) page.join()
        }
        Text {
            id: counter
            objectName: "inviteCodeCounter"
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: codeField.fieldHeight + 4
            text: codeField.text.length + "/" + viewModel.codeLength
            font: AppTheme.bodySmall
            color: AppTheme.colors.onSurfaceVariant
        }
    }
    AppButton {
        objectName: "joinButton"
        width: parent.width
        text: Localization.texts.dealershipJoin
        busy: viewModel.busy
        onClicked: page.join()
    }
    AppButton {
        objectName: "dealershipGoToCreate"
        width: parent.width
        variant: "text"
        text: Localization.texts.dealershipNoCode
        enabled: !viewModel.busy
        onClicked: viewModel.goToCreate()
    }
}
