import QtQuick

// A shared widget of the vehicles.
Rectangle {}
