import QtQuick
import Velmorant

// Shows an asynchronous value by its state: a centred spinner while loading, the error view
// (a sentence and "Retry") on failure, else the builder's component for the data. The builder
// reads the data from where it is declared.
// Either set `status` and `error` (and handle `retry`), or hand over a page's view model as
// `screenModel` (its `loading`, `hasError`, `errorMessage` and `retry()`).
Item {
    id: view
    enum Status { Loading, Failed, Ready }

    property QtObject screenModel: null
    property int status: !screenModel ? AsyncView.Status.Loading
        : screenModel.loading ? AsyncView.Status.Loading
        : screenModel.hasError ? AsyncView.Status.Failed : AsyncView.Status.Ready
    // The failure, as the state library hands it over (an ErrorValue or anything else).
    property var error
    // A sentence already chosen for the failure; when empty it is chosen from `error`.
    property string errorText: screenModel && screenModel.errorMessage ? screenModel.errorMessage : ""
    property Component builder
    signal retry()

    onRetry: if (screenModel) screenModel.retry()

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: view.status === AsyncView.Status.Ready ? view.builder
            : view.status === AsyncView.Status.Failed ? errorView : spinner
    }

    Component {
        id: spinner
        Item {
            objectName: "asyncViewLoading"
            implicitWidth: indicator.implicitWidth
            implicitHeight: indicator.implicitHeight
            AppProgressIndicator {
                id: indicator
                anchors.centerIn: parent
            }
        }
    }

    Component {
        id: errorView
        Item {
            implicitWidth: column.implicitWidth
            implicitHeight: column.implicitHeight
            Column {
                id: column
                objectName: "asyncViewError"
                anchors.centerIn: parent
                padding: 32
                AppIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    name: "error_outline"
                    filled: true
                    size: 48
                    color: AppTheme.colors.error
                }
                Item { width: 1; height: 16 }
                FittedText {
                    objectName: "asyncViewErrorMessage"
                    room: view.width - 64
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: view.errorText !== "" ? view.errorText : Feedback.errorMessage(view.error)
                    font: AppTheme.bodyMedium
                    color: AppTheme.colors.onSurface
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                Item { width: 1; height: 24 }
                AppButton {
                    objectName: "asyncViewRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    variant: "outlined"
                    text: Feedback.retryText
                    onClicked: view.retry()
                }
            }
        }
    }
}
