// Budgets keyed by address group every IPv6 /64 as one key and leave IPv4 addresses apart.
#include "util/address_group.h"

#include <QTest>

using velmorant::server::addressGroupOf;

class CloudAddressGroupTest : public QObject {
    Q_OBJECT

private slots:
    void groupsOfAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("group");
        QTest::newRow("ipv4 stays whole") << "203.0.113.7"
                                          << "203.0.113.7";
        QTest::newRow("ipv4 neighbours differ") << "203.0.113.8"
                                                << "203.0.113.8";
        QTest::newRow("ipv6 cut to its /64") << "2001:db8:1:2:aaaa:bbbb:cccc:dddd"
                                             << "2001:db8:1:2::/64";
        QTest::newRow("another host of that /64") << "2001:db8:1:2::1"
                                                  << "2001:db8:1:2::/64";
        QTest::newRow("next /64 is another group") << "2001:db8:1:3::1"
                                                   << "2001:db8:1:3::/64";
        QTest::newRow("ipv6 loopback") << "::1"
                                       << "::/64";
        QTest::newRow("mapped ipv4 counts as ipv4") << "::ffff:203.0.113.7"
                                                    << "203.0.113.7";
        QTest::newRow("not an address") << "unknown"
                                        << "unknown";
    }
    void groupsOfAddresses() {
        QFETCH(QString, address);
        QFETCH(QString, group);
        QCOMPARE(QString::fromStdString(addressGroupOf(address.toStdString())), group);
    }
};

QTEST_GUILESS_MAIN(CloudAddressGroupTest)
#include "cloud_address_group_test.moc"
