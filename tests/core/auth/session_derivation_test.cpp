/*
 * Table-driven tests for turning sign-in inputs into a session, with the claims-refresh policy and
 * the staff-editor check alongside. Each case builds plain values, runs `deriveSession` or the
 * helper under test, and compares the result, mostly through `describe`. That function flattens a
 * session variant into one string, so every row can state its whole expected outcome as text. No
 * event loop, network or shared state is involved. The only ordering is inside `claimsRefresh`,
 * where one policy object sees a sequence of documents.
 */
#include "core/auth/claims_refresh_policy.h"
#include "core/auth/session_derivation.h"
#include "core/auth/staff_editor.h"

#include <QTest>

using namespace velmorant;

// Needed so the optional document can be a `QTest` data column and be fetched with `QFETCH`.
Q_DECLARE_METATYPE(std::optional<QVariantMap>)

namespace {

// Every row in `derivation_data` expects a settled session, so the positional `false` flags here
// are the ones that let derivation get past loading, with `uid` fixed at u1.
SessionInputs signedIn(QVariantMap claims, std::optional<QVariantMap> doc) {
    return {false, QStringLiteral("u1"), false, std::move(claims), false, std::move(doc)};
}

// "SessionStaff d1 mecanico", "SessionNeedsProfile staff", … — one comparable line per session.
QString describe(const SessionState& session) {
    // Starts from the kind name and appends only the fields that kind carries. For example,
    // `SessionStaff{u1, d1, mecanico}` becomes "SessionStaff u1 d1 mecanico".
    return std::visit(
        [&](const auto& kind) {
            QString text = sessionKindName(session);
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, SessionStaff>) {
                text += u' ' + kind.uid + u' ' + kind.dealershipId + u' ' + staffRoleValue(kind.staffRole);
            } else if constexpr (std::is_same_v<Kind, SessionNeedsProfile>) {
                text += u' ' + kind.uid + (kind.isStaff ? QStringLiteral(" staff") : QStringLiteral(" owner"));
            } else if constexpr (requires { kind.uid; }) {
                text += u' ' + kind.uid;
            }
            return text;
        },
        session);
}

}  // namespace

class SessionDerivationTest : public QObject {
    Q_OBJECT

private slots:
    // Each row checks how claims and the user document are merged: a field is taken from the
    // claims when present, otherwise from the document. A staff session needs a role, a dealership
    // and a known staff role. An owner needs a non-blank display name, which is read from the
    // document only.
    void derivation_data() {
        QTest::addColumn<QVariantMap>("claims");
        QTest::addColumn<std::optional<QVariantMap>>("doc");
        QTest::addColumn<QString>("session");
        using Doc = std::optional<QVariantMap>;
        QTest::newRow("claims only") << QVariantMap{{"role", "staff"},
                                                    {"dealershipId", "d1"},
                                                    {"staffRole", "mecanico"}}
                                     << Doc() << "SessionStaff u1 d1 mecanico";
        // A staff role word outside the known set leaves the staff session incomplete, so it needs
        // a profile rather than being rejected.
        QTest::newRow("document only, unknown staff role")
            << QVariantMap() << Doc(QVariantMap{{"role", "staff"}, {"dealershipId", "d1"}, {"staffRole", "jefe"}})
            << "SessionNeedsProfile u1 staff";
        QTest::newRow("role claimed, the rest from the document")
            << QVariantMap{{"role", "staff"}} << Doc(QVariantMap{{"dealershipId", "d2"}, {"staffRole", "admin"}})
            << "SessionStaff u1 d2 admin";
        QTest::newRow("dealership claimed, role from the document")
            << QVariantMap{{"dealershipId", "d3"}, {"staffRole", "grua"}} << Doc(QVariantMap{{"role", "staff"}})
            << "SessionStaff u1 d3 grua";
        // The claimed role is staff, so the document's owner role and display name are ignored,
        // and the missing dealership and staff role leave it needing a profile.
        QTest::newRow("claim wins over the document")
            << QVariantMap{{"role", "staff"}} << Doc(QVariantMap{{"role", "owner"}, {"displayName", "Ana"}})
            << "SessionNeedsProfile u1 staff";
        QTest::newRow("blank display name")
            << QVariantMap{{"role", "owner"}} << Doc(QVariantMap{{"displayName", "   "}})
            << "SessionNeedsProfile u1 owner";
        // The surrounding spaces are allowed, as long as something remains after trimming.
        QTest::newRow("display name") << QVariantMap{{"role", "owner"}} << Doc(QVariantMap{{"displayName", " Ana "}})
                                      << "SessionOwner u1";
        QTest::newRow("display name only from the document")
            << QVariantMap{{"role", "owner"}, {"displayName", "Ana"}} << Doc() << "SessionNeedsProfile u1 owner";
        // Any text role other than the exact word staff is treated as owner, so only the display
        // name decides between owner and needs-profile.
        QTest::newRow("unexpected role word is an owner")
            << QVariantMap{{"role", "visitor"}} << Doc(QVariantMap{{"displayName", "Ana"}}) << "SessionOwner u1";
        QTest::newRow("role word is case-sensitive")
            << QVariantMap{{"role", "Staff"}} << Doc() << "SessionNeedsProfile u1 owner";
        QTest::newRow("staff role is case-sensitive")
            << QVariantMap{{"role", "staff"}, {"dealershipId", "d1"}, {"staffRole", "Admin"}} << Doc()
            << "SessionNeedsProfile u1 staff";
        QTest::newRow("no role") << QVariantMap() << Doc() << "SessionNeedsRoleSelection u1";
        QTest::newRow("no role, document without one")
            << QVariantMap() << Doc(QVariantMap{{"displayName", "Ana"}}) << "SessionNeedsRoleSelection u1";
        // Because the claim is not a string, the role falls through to the document's owner.
        QTest::newRow("a role that is not text counts as absent")
            << QVariantMap{{"role", 7}} << Doc(QVariantMap{{"role", "owner"}, {"displayName", "Ana"}})
            << "SessionOwner u1";
    }
    void derivation() {
        QFETCH(QVariantMap, claims);
        QFETCH(std::optional<QVariantMap>, doc);
        QFETCH(QString, session);
        QCOMPARE(describe(deriveSession(signedIn(claims, doc))), session);
    }

    // Steps a default input through the order the code checks. The user still loading gives
    // Loading. No uid gives SignedOut. A uid with claims or document still loading stays Loading.
    void loadingAndSignedOut() {
        SessionInputs inputs;
        QCOMPARE(describe(deriveSession(inputs)), "SessionLoading");
        inputs.userLoading = false;
        QCOMPARE(describe(deriveSession(inputs)), "SessionSignedOut");
        inputs.uid = QStringLiteral("u1");
        QCOMPARE(describe(deriveSession(inputs)), "SessionLoading");  // claims and document still loading
        inputs.claimsLoading = false;
        QCOMPARE(describe(deriveSession(inputs)), "SessionLoading");  // document still loading
        inputs.userDocLoading = false;
        QCOMPARE(describe(deriveSession(inputs)), "SessionNeedsRoleSelection u1");
    }

    // `sessionUid` returns a value only for kinds that carry a user, and none for loading or
    // signed out.
    void uidOfEachKind() {
        QCOMPARE(sessionUid(SessionLoading{}), std::nullopt);
        QCOMPARE(sessionUid(SessionSignedOut{}), std::nullopt);
        QCOMPARE(sessionUid(SessionNeedsRoleSelection{"a"}), std::optional<QString>("a"));
        QCOMPARE(sessionUid(SessionNeedsProfile{"b", true}), std::optional<QString>("b"));
        QCOMPARE(sessionUid(SessionOwner{"c"}), std::optional<QString>("c"));
        QCOMPARE(sessionUid(SessionStaff{"d", "x", StaffRole::grua}), std::optional<QString>("d"));
    }

    void staffRoleWords() {
        // Round-trips every role through its word and back. The lookup is exact, so upper case or
        // an empty string gives no role.
        for (StaffRole role : kStaffRoles) QCOMPARE(staffRoleFromValue(staffRoleValue(role)), role);
        QCOMPARE(staffRoleFromValue(QStringLiteral("ADMIN")), std::nullopt);
        QCOMPARE(staffRoleFromValue(QString()), std::nullopt);
        QCOMPARE(staffRoleText(StaffRole::recepcion), "StaffRole.recepcion");
    }

    // One user's document changes in order; each row says whether a refresh is forced.
    void claimsRefresh() {
        // One policy is shared by all steps, so each answer depends on what it already saw for
        // that uid. A refresh is forced only when the whole-number version is above the highest
        // seen for that user. For example, 5.2 counts as 5, which beats the earlier 4.
        ClaimsRefreshPolicy policy;
        const auto doc = [](const QVariant& version) {
            return std::optional<QVariantMap>(QVariantMap{{"claimsVersion", version}});
        };
        const QList<std::tuple<QString, std::optional<QVariantMap>, bool>> steps = {
            {"u1", std::nullopt, false},                           // no document: version 0
            {"u1", doc(3), true},                                  // first rise
            {"u1", doc(3), false},                                 // same again
            {"u1", doc(4), true},        {"u1", doc(4.9), false},  // truncated to 4
            {"u1", doc("9"), false},                               // not a number: 0
            {"u1", doc(5.2), true},      {"u2", doc(3), true},     // another user starts again from 0
            {"u2", doc(2.9), false},
        };
        int step = 0;
        for (const auto& [uid, userDoc, refresh] : steps) {
            QVERIFY2(policy.shouldRefresh(uid, userDoc) == refresh, qPrintable(QString::number(step)));
            ++step;
        }
        // The fractional part is dropped, not rounded: 2.9 gives 2.
        QCOMPARE(ClaimsRefreshPolicy::claimsVersionOf(doc(2.9)), 2);
    }

    // Editors are staff of three roles; owners, mechanics, tow drivers and unsettled sessions are not.
    void staffEditors_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("editor");
        QTest::newRow("admin") << int(StaffRole::admin) << true;
        QTest::newRow("asesor") << int(StaffRole::asesor) << true;
        QTest::newRow("recepcion") << int(StaffRole::recepcion) << true;
        QTest::newRow("mecanico") << int(StaffRole::mecanico) << false;
        QTest::newRow("grua") << int(StaffRole::grua) << false;
        // Negative values select non-staff sessions; -2 leaves the default signed-out session in
        // place.
        QTest::newRow("owner") << -1 << false;
        QTest::newRow("signed out") << -2 << false;
        QTest::newRow("needs profile") << -3 << false;
    }
    void staffEditors() {
        QFETCH(int, kind);
        QFETCH(bool, editor);
        SessionState session = SessionSignedOut{};
        if (kind >= 0)
            session = SessionStaff{"u1", "d1", StaffRole(kind)};
        else if (kind == -1)
            session = SessionOwner{"u1"};
        else if (kind == -3)
            session = SessionNeedsProfile{"u1", true};
        QCOMPARE(isStaffEditor(session), editor);
    }
};

QTEST_GUILESS_MAIN(SessionDerivationTest)
#include "session_derivation_test.moc"
