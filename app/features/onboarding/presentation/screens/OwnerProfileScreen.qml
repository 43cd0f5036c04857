import QtQuick
import Velmorant

// The owner's name and contact phone, asked once after choosing the owner role.
OnboardingScaffold {
    id: page
    objectName: "ownerProfileScreen"
    title: Localization.texts.profileTitle
    subtitle: Localization.texts.profileSubtitle

    OwnerProfileScreenModel {
        id: viewModel
        active: page.visible
    }

    function save() {
        viewModel.save(nameField.text, phoneField.text);
    }

    AppTextField {
        id: nameField
        objectName: "profileNameField"
        width: parent.width
        label: Localization.texts.profileName
        errorText: viewModel.nameError
        onAccepted: phoneField.forceActiveFocus()
    }
    AppTextField {
        id: phoneField
        objectName: "profilePhoneField"
        width: parent.width
        label: Localization.texts.profilePhone
        placeholderText: Localization.texts.phoneExample
        inputMethodHints: Qt.ImhDialableCharactersOnly
        errorText: viewModel.phoneError
        onAccepted: if (!viewModel.busy) page.save()
    }
    AppButton {
        objectName: "profileSaveButton"
        width: parent.width
        text: Localization.texts.save
        busy: viewModel.busy
        onClicked: page.save()
    }
}
