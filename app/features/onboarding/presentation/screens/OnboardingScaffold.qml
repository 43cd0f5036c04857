import QtQuick
import Velmorant

// The frame of the onboarding pages: an app bar with the title and "Sign out", then a scrolling
// list with the subtitle, a 24-pixel gap and the page's components.
AppScaffold {
    id: scaffold
    property string subtitle
    default property alias components: form.content

    scrollTarget: form
    actions: [
        AppButton {
            objectName: "signOutButton"
            variant: "text"
            text: Localization.texts.signOut
            onClicked: scaffoldModel.signOut()
        }
    ]

    OnboardingScaffoldModel {
        id: scaffoldModel
        active: scaffold.visible
    }

    ScrollingForm {
        id: form
        spacing: 16

        Text {
            objectName: "onboardingSubtitle"
            width: parent.width
            text: scaffold.subtitle
            font: AppTheme.bodyMedium
            color: AppTheme.colors.onSurfaceVariant
            wrapMode: Text.Wrap
            bottomPadding: 8  // 16 of spacing + 8: 24 before the first component
        }
    }
}
