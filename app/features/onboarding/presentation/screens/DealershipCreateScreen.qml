import QtQuick
import Velmorant

// Registering a new dealership: its name, optional phone and e-mail, currency and time zone.
OnboardingScaffold {
    id: page
    objectName: "dealershipCreateScreen"
    title: Localization.texts.dealershipCreateTitle
    subtitle: Localization.texts.dealershipCreateSubtitle

    DealershipCreateScreenModel {
        id: viewModel
        active: page.visible
    }

    function submit() {
        viewModel.submit(nameField.text, phoneField.text, emailField.text);
    }

    AppTextField {
        id: nameField
        objectName: "dealershipNameField"
        width: parent.width
        label: Localization.texts.dealershipName
        errorText: viewModel.nameError
        onAccepted: phoneField.forceActiveFocus()
    }
    AppTextField {
        id: phoneField
        objectName: "dealershipPhoneField"
        width: parent.width
        label: Localization.texts.dealershipPhone
        placeholderText: Localization.texts.phoneExample
        inputMethodHints: Qt.ImhDialableCharactersOnly
        errorText: viewModel.phoneError
        onAccepted: emailField.forceActiveFocus()
    }
    AppTextField {
        id: emailField
        objectName: "dealershipEmailField"
        width: parent.width
        label: Localization.texts.dealershipEmail
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
        errorText: viewModel.emailError
    }
    AppDropDown {
        objectName: "dealershipCurrency"
        width: parent.width
        label: Localization.texts.dealershipCurrency
        model: viewModel.currencies
        currentIndex: viewModel.currencies.indexOf(viewModel.currency)
        onActivated: index => viewModel.currency = viewModel.currencies[index]
    }
    AppDropDown {
        objectName: "dealershipTimeZone"
        width: parent.width
        label: Localization.texts.dealershipTimeZone
        model: viewModel.timeZones
        currentIndex: viewModel.timeZones.indexOf(viewModel.timeZone)
        onActivated: index => viewModel.timeZone = viewModel.timeZones[index]
    }
    AppButton {
        objectName: "dealershipCreateButton"
        width: parent.width
        text: Localization.texts.dealershipCreate
        busy: viewModel.busy
        onClicked: page.submit()
    }
    AppButton {
        objectName: "dealershipGoToJoin"
        width: parent.width
        variant: "text"
        text: Localization.texts.dealershipHaveInvite
        enabled: !viewModel.busy
        onClicked: viewModel.goToJoin()
    }
}
