import QtQuick
import Velmorant

// E-mail sign-in and sign-up for the role chosen before ("as" in the query), with the
// password-reset mail. The page never navigates after signing in: the session does.
AppScaffold {
    id: page
    objectName: "loginScreen"
    property bool asStaff: false

    title: viewModel.title
    scrollTarget: form
    actions: [
        AppButton {
            objectName: "changeRoleButton"
            variant: "text"
            text: Localization.texts.loginChangeRole
            enabled: !viewModel.busy
            onClicked: viewModel.changeRole()
        }
    ]

    LoginScreenModel {
        id: viewModel
        asStaff: page.asStaff
        active: page.visible
    }
    Component.onCompleted: Qt.callLater(() => viewModel.rememberRole())

    function submit() {
        viewModel.submit(nameField.text, emailField.text, passwordField.text);
    }

    ScrollingForm {
        id: form

        AppTextField {
            id: nameField
            objectName: "loginNameField"
            width: parent.width
            visible: viewModel.signUpMode
            label: Localization.texts.loginFullName
            errorText: viewModel.nameError
            onAccepted: emailField.forceActiveFocus()
        }
        AppTextField {
            id: emailField
            objectName: "loginEmailField"
            width: parent.width
            label: Localization.texts.loginEmail
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            errorText: viewModel.emailError
            onAccepted: passwordField.forceActiveFocus()
        }
        AppTextField {
            id: passwordField
            objectName: "loginPasswordField"
            width: parent.width
            label: Localization.texts.loginPassword
            echoMode: viewModel.hidePassword ? TextInput.Password : TextInput.Normal
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            trailingIconName: viewModel.hidePassword ? "visibility" : "visibility_off"
            trailingToolTip: viewModel.hidePassword ? Localization.texts.loginShowPassword
                                                    : Localization.texts.loginHidePassword
            supportingText: viewModel.passwordSupportingText
            errorText: viewModel.passwordError
            onTrailingClicked: viewModel.togglePasswordHidden()
            onAccepted: if (!viewModel.busy) page.submit()
        }
        Item {
            width: parent.width
            height: forgot.implicitHeight
            visible: !viewModel.signUpMode
            AppButton {
                id: forgot
                objectName: "forgotPasswordButton"
                anchors.right: parent.right
                variant: "text"
                text: Localization.texts.loginForgotPassword
                enabled: !viewModel.busy
                onClicked: viewModel.resetPassword(emailField.text)
            }
        }
        AppButton {
            objectName: "loginSubmitButton"
            width: parent.width
            text: viewModel.title
            busy: viewModel.busy
            onClicked: page.submit()
        }
        AppButton {
            objectName: "loginModeSwitch"
            width: parent.width
            variant: "text"
            text: viewModel.modeSwitchText
            enabled: !viewModel.busy
            onClicked: viewModel.toggleMode()
        }
        Row {
            width: parent.width
            visible: viewModel.showAlternatives
            spacing: 12
            AppDivider {
                width: (parent.width - orText.width - 24) / 2
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                id: orText
                text: Localization.texts.loginOr
                font: AppTheme.bodyMedium
                color: AppTheme.colors.onSurfaceVariant
            }
            AppDivider {
                width: (parent.width - orText.width - 24) / 2
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        AppButton {
            objectName: "googleButton"
            width: parent.width
            visible: viewModel.showGoogle
            variant: "outlined"
            iconName: "account_circle"
            text: Localization.texts.loginContinueGoogle
            enabled: !viewModel.busy
            onClicked: viewModel.continueWithGoogle()
        }
        AppButton {
            objectName: "phoneButton"
            width: parent.width
            visible: viewModel.showPhone
            variant: "outlined"
            iconName: "phone"
            text: Localization.texts.loginContinuePhone
            enabled: !viewModel.busy
            onClicked: viewModel.continueWithPhone()
        }
        Text {
            objectName: "loginCaption"
            width: parent.width
            text: viewModel.caption
            font: AppTheme.bodySmall
            color: AppTheme.colors.onSurfaceVariant
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
    }
}
