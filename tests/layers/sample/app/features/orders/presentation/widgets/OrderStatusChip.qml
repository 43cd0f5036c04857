import QtQuick

// A component of the orders.
Rectangle {}
