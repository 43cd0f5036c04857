// A QML type made in C++, of the orders' screens.
class OrderPageModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
};
