import QtQuick
import Velmorant

// The rows both "More" hubs end with: alerts, settings, a divider and sign-out.
Column {
    id: tiles
    width: parent ? parent.width : 360
    NotificationsTile { width: tiles.width }
    SettingsTile { width: tiles.width }
    AppDivider { width: tiles.width }
    SignOutTile { width: tiles.width }
}
