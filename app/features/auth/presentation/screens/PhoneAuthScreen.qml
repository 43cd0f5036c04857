import QtQuick
import Velmorant

// Sign-in with a phone number and the six-digit code sent to it. Its step follows the phone
// controller: the code step while a sent code is held, the phone step otherwise.
AppScaffold {
    id: page
    objectName: "phoneAuthScreen"
    property bool asStaff: false

    title: Localization.texts.phoneTitle
    scrollTarget: form

    PhoneAuthScreenModel {
        id: viewModel
        asStaff: page.asStaff
        active: page.visible
    }
    Component.onCompleted: Qt.callLater(() => viewModel.rememberRole())

    ScrollingForm {
        id: form

        AppTextField {
            id: phoneField
            objectName: "phoneField"
            width: parent.width
            visible: !viewModel.codeStep
            label: Localization.texts.phoneLabel
            placeholderText: Localization.texts.phoneExample
            inputMethodHints: Qt.ImhDialableCharactersOnly
            errorText: viewModel.phoneError
            onAccepted: if (!viewModel.busy) viewModel.sendCode(text)
        }
        AppButton {
            objectName: "sendCodeButton"
            width: parent.width
            visible: !viewModel.codeStep
            text: Localization.texts.phoneSendCode
            busy: viewModel.busy
            onClicked: viewModel.sendCode(phoneField.text)
        }

        Text {
            width: parent.width
            visible: viewModel.codeStep
            text: viewModel.sentToText
            font: AppTheme.bodyMedium
            color: AppTheme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        AppTextField {
            id: codeField
            objectName: "codeField"
            width: parent.width
            visible: viewModel.codeStep
            label: Localization.texts.phoneCodeLabel
            inputMethodHints: Qt.ImhDigitsOnly
            maximumLength: 6
            validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
            errorText: viewModel.codeError
            onAccepted: if (!viewModel.busy) viewModel.verifyCode(text)
        }
        AppButton {
            objectName: "verifyCodeButton"
            width: parent.width
            visible: viewModel.codeStep
            text: Localization.texts.phoneVerifyCode
            busy: viewModel.busy
            onClicked: viewModel.verifyCode(codeField.text)
        }
        AppButton {
            objectName: "resendCodeButton"
            width: parent.width
            visible: viewModel.codeStep
            variant: "text"
            text: Localization.texts.phoneResendCode
            enabled: !viewModel.busy
            onClicked: viewModel.resendCode()
        }
        AppButton {
            objectName: "changeNumberButton"
            width: parent.width
            visible: viewModel.codeStep
            variant: "text"
            text: Localization.texts.phoneChangeNumber
            enabled: !viewModel.busy
            onClicked: {
                codeField.clear();
                viewModel.changeNumber();
            }
        }
    }
}
