/*
 * Tests how the shell picks its navigation destinations from the shell kind (staff or owner), the
 * session and the unread total. Each destination is a pair of a branch index and an entry holding
 * label, path, icon and badge. The helpers flatten a destination list into its labels and its
 * branch indices so whole rows can be compared at once. The file also checks which position is
 * selected for a branch, the rail layout chosen for each window width, front-desk rights per role,
 * and role labels in three languages.
 */
#include "core/layout/window_size_class.h"
#include "core/shell/shell_destinations.h"
#include "core/shell/staff_role_label.h"
#include "l10n/generated/app_localizations.h"
#include "support/test_support.h"

#include <QTest>

using namespace velmorant;

namespace {

// Most tests compare against English text, so they use the English localization.
const AppLocalizations& english() { return lookupAppLocalizations("en"); }

// Labels in display order, so a row can compare the whole bar at once.
QStringList labels(const ShellDestinations& destinations) {
    QStringList result;
    for (const auto& entry : destinations) result << entry.second.label;
    return result;
}

// Branch indices in display order. A missing number means that branch has no destination for this
// role.
QList<int> branches(const ShellDestinations& destinations) {
    QList<int> result;
    for (const auto& entry : destinations) result << entry.first;
    return result;
}

// Only the role varies; the user and dealership ids are fixed because no test reads them.
SessionState staffAs(StaffRole role) { return SessionStaff{"u1", "d1", role}; }

// "owner", "loading" or a staff role's stored word.
SessionState sessionFor(const QString& kind) {
    if (kind == QLatin1String("owner")) return SessionOwner{"o1"};
    if (kind == QLatin1String("loading")) return SessionLoading{};
    // Any word other than "owner" or "loading" is read as a stored role word. The table rows pass
    // only words that are known roles.
    return staffAs(*staffRoleFromValue(kind));
}

}  // namespace

class ShellDestinationsTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // Front-desk roles get all five branches. Mecanico and grua lose Customers, so branch 2 is
    // absent and the branches read 0, 1, 3, 4 while the labels shrink to four.
    void destinationsPerRole_data() {
        QTest::addColumn<bool>("staff");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<int>>("branches");

        const QStringList frontDesk{"Schedule", "Workshop", "Customers", "Inbox", "More"};
        const QStringList floor{"Schedule", "Workshop", "Inbox", "More"};
        QTest::newRow("owner") << false << QString("owner")
                               << QStringList{"Home", "Vehicles", "Appointments", "Chat", "More"}
                               << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("admin") << true << QString("admin") << frontDesk << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("asesor") << true << QString("asesor") << frontDesk << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("recepcion") << true << QString("recepcion") << frontDesk << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("mecanico") << true << QString("mecanico") << floor << QList<int>{0, 1, 3, 4};
        QTest::newRow("grua") << true << QString("grua") << floor << QList<int>{0, 1, 3, 4};
        // Only a staff session limits the rights; a session that is still settling keeps them.
        QTest::newRow("staff shell, loading session")
            << true << QString("loading") << frontDesk << QList<int>{0, 1, 2, 3, 4};
    }
    void destinationsPerRole() {
        QFETCH(bool, staff);
        QFETCH(QString, session);
        // The unread total is 0 because only labels and branches are checked here.
        const ShellDestinations destinations = shellDestinations(staff, sessionFor(session), 0, english());
        QFETCH(QStringList, labels);
        QFETCH(QList<int>, branches);
        // The free helper is qualified because the fetched local `labels` hides it.
        QCOMPARE(::labels(destinations), labels);
        QCOMPARE(::branches(destinations), branches);
    }

    void pathsAndIcons() {
        // An unread total of 7 is passed to show that it does not reach an owner's badge.
        const ShellDestinations owner = shellDestinations(false, SessionOwner{"o1"}, 7, english());
        QStringList paths;
        for (const auto& entry : owner) {
            paths << entry.second.path;
            QCOMPARE(entry.second.badge, 0);  // owners never see the staff inbox count
        }
        QCOMPARE(paths,
                 QStringList({"/owner", "/owner/vehicles", "/owner/appointments", "/owner/chat", "/owner/more"}));

        // For admin no branch is skipped, so the list position equals the branch index.
        const ShellDestinations staff = shellDestinations(true, staffAs(StaffRole::admin), 0, english());
        QCOMPARE(staff[0].second.path, "/staff");
        QCOMPARE(staff[1].second.path, "/staff/orders");
        QCOMPARE(staff[2].second.path, "/staff/customers");
        QCOMPARE(staff[3].second.path, "/staff/inbox");
        QCOMPARE(staff[4].second.path, "/staff/more");
        QCOMPARE(staff[3].second.icon, "inbox");
    }

    void inboxBadgeFollowsTheUnreadTotal() {
        const auto inbox = [](int unread) {
            // Position 2 is the inbox for a mechanic, because Customers is missing before it.
            return shellDestinations(true, staffAs(StaffRole::mecanico), unread, english())[2].second;
        };
        QCOMPARE(inbox(3).label, "Inbox");
        QCOMPARE(inbox(3).badge, 3);
        // With no unread items the badge is 0, not some leftover value.
        QCOMPARE(inbox(0).badge, 0);
    }

    void labelsFollowTheLanguage() {
        // Labels come from the localization that is passed in, so the same role yields Spanish or
        // Portuguese text without any global language switch.
        QCOMPARE(::labels(shellDestinations(true, staffAs(StaffRole::admin), 0, lookupAppLocalizations("es"))),
                 QStringList({"Agenda", "Taller", "Clientes", "Bandeja", "Más"}));
        QCOMPARE(::labels(shellDestinations(false, SessionOwner{"o1"}, 0, lookupAppLocalizations("pt"))),
                 QStringList({"Início", "Veículos", "Agendamentos", "Chat", "Mais"}));
    }

    // selectedPosition maps a branch to its position in the list. For a mechanic, branch 3 maps to
    // position 2 and branch 4 to position 3. Branch 2 has no destination, and an empty list has
    // none at all; both fall back to position 0.
    void selectionClampsBranchesWithoutDestination() {
        const ShellDestinations mechanic = shellDestinations(true, staffAs(StaffRole::mecanico), 0, english());
        QCOMPARE(selectedPosition(mechanic, 0), 0);
        QCOMPARE(selectedPosition(mechanic, 3), 2);  // "Inbox" sits third for a mechanic
        QCOMPARE(selectedPosition(mechanic, 4), 3);
        QCOMPARE(selectedPosition(mechanic, 2), 0);  // a customers page reached by its path
        QCOMPARE(selectedPosition({}, 2), 0);
    }

    void layoutPerWidth() {
        // Width thresholds traced here: below 600 there is no rail, from 600 to 1199 a plain rail,
        // and from 1200 an extended rail that is still a rail.
        const auto at = [](double width) { return shellLayoutFor(windowSizeClassFor(width)); };
        QVERIFY(!at(500).rail);
        QVERIFY(!at(599).rail);
        QVERIFY(at(600).rail && !at(600).extendedRail);
        QVERIFY(at(900).rail && !at(900).extendedRail);
        QVERIFY(at(1199).rail && !at(1199).extendedRail);
        QVERIFY(at(1200).extendedRail);
        QVERIFY(at(1300).rail && at(1300).extendedRail);
    }

    void frontDeskRights() {
        // Owners and signed-out sessions count as having the rights. Among staff, only the three
        // front-desk roles do.
        QVERIFY(hasFrontDeskRights(SessionOwner{"o1"}));
        QVERIFY(hasFrontDeskRights(SessionSignedOut{}));
        // Looping over kStaffRoles covers every role, including any role added later.
        for (StaffRole role : kStaffRoles) {
            const bool expected = role == StaffRole::admin || role == StaffRole::asesor || role == StaffRole::recepcion;
            QCOMPARE(hasFrontDeskRights(staffAs(role)), expected);
        }
    }

    void staffRoleLabels_data() {
        QTest::addColumn<StaffRole>("role");
        // Spanish and Portuguese share "Administrador", so all three columns must be checked
        // separately.
        QTest::addColumn<QStringList>("labels");  // es, en, pt
        QTest::newRow("admin") << StaffRole::admin << QStringList{"Administrador", "Administrator", "Administrador"};
        QTest::newRow("asesor") << StaffRole::asesor
                                << QStringList{"Asesor de servicio", "Service advisor", "Consultor de serviços"};
        QTest::newRow("mecanico") << StaffRole::mecanico << QStringList{"Mecánico", "Mechanic", "Mecânico"};
        QTest::newRow("recepcion") << StaffRole::recepcion << QStringList{"Recepción", "Front desk", "Recepção"};
        QTest::newRow("grua") << StaffRole::grua << QStringList{"Grúa", "Tow operator", "Guincho"};
    }
    void staffRoleLabels() {
        QFETCH(StaffRole, role);
        QFETCH(QStringList, labels);
        QCOMPARE(staffRoleLabel(lookupAppLocalizations("es"), role), labels[0]);
        QCOMPARE(staffRoleLabel(lookupAppLocalizations("en"), role), labels[1]);
        QCOMPARE(staffRoleLabel(lookupAppLocalizations("pt"), role), labels[2]);
    }
};

// A GUI-less main is enough because everything tested here is plain function calls.
QTEST_GUILESS_MAIN(ShellDestinationsTest)
#include "shell_destinations_test.moc"
