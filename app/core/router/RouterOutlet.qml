import QtQuick
import Velmorant

// Shows the router's pages: the current shell branch (with its list pane on two-pane windows) in
// the shell's navigation frame and, over it, the pages outside the shells, which cover the whole outlet.
Item {
    id: root
    required property AppRouter router

    AppShellScaffold {
        id: shell
        anchors.fill: parent
        router: root.router
        visible: root.router.shellShown && overlay.count === 0

        Repeater {
            model: root.router.shellShown ? root.router.branchCount : 0

            Item {
                id: branch
                required property int index
                property var pane: ({})
                readonly property bool hasList: pane.listScreen !== undefined
                anchors.fill: parent
                visible: index === root.router.currentBranch

                function update() {
                    pages.pages = root.router.branchPagesForQml(index);
                    pane = root.router.paneForQml(index);
                }
                Component.onCompleted: update()
                Connections {
                    target: root.router
                    function onChanged() { branch.update() }
                }

                Loader {
                    id: list
                    width: branch.hasList ? branch.pane.listWidth : 0
                    height: parent.height
                    active: branch.hasList
                    visible: active
                    source: branch.hasList ? branch.pane.listSource : ""
                    onLoaded: applyInputs()
                    function applyInputs() {
                        if (!item || !branch.hasList)
                            return;
                        const inputs = branch.pane.listProperties;
                        for (const name in inputs)
                            item[name] = inputs[name];
                    }
                    Connections {
                        target: branch
                        function onPaneChanged() { list.applyInputs() }
                    }
                }
                Rectangle {
                    id: divider
                    x: list.width
                    width: branch.hasList ? 1 : 0
                    height: parent.height
                    visible: branch.hasList
                    color: AppTheme.colors.outlineVariant
                }
                RouterPageStack {
                    id: pages
                    router: root.router
                    x: list.width + divider.width
                    width: parent.width - x
                    height: parent.height
                }
            }
        }
    }

    RouterPageStack {
        id: overlay
        router: root.router
        anchors.fill: parent
        pages: root.router.pages
    }
}
