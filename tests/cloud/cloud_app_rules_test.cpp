#include "backend/download_address.h"
#include "backend/order_rules.h"
#include "backend/staff_access.h"
#include "backend/user_rules.h"
#include "store/store_fixture.h"

#include <velmorant/store/user_documents.h>

#include <array>
#include <limits>
#include <map>

#include <QTest>

using namespace velmorant::store;
using namespace velmorant::store::testing;
using velmorant::records::StaffRole;
using velmorant::server::activeMembership;
using velmorant::server::isActiveStaff;
using velmorant::server::isStaffScopedQuery;

namespace {

Auth signedIn(const std::string& uid, nlohmann::json claims = nlohmann::json::object()) {
    return AuthContext{uid, std::move(claims)};
}

std::optional<Document> doc(const std::string& path, Map fields) {
    return Document{docPath(path), std::move(fields), {}, {}};
}

struct UserWriteCase {
    const char* name;
    Auth auth;
    std::optional<Map> before;
    std::optional<Map> after;  // none: delete
    bool allowed;
};

std::vector<UserWriteCase> userWriteCases() {
    const Map stored{{"role", "owner"},
                     {"displayName", "Ana"},
                     {"claimsVersion", 3},
                     {"dealershipId", "d1"},
                     {"notificationPrefs", Map{{"chat", true}}},
                     {"fcmTokens", Map{{"tok:A-1", true}, {"tok:B-2", true}}}};
    auto with = [&](std::initializer_list<std::pair<const std::string, Value>> changes) {
        Map fields = stored;
        for (const auto& [k, v] : changes) fields[k] = v;
        return fields;
    };
    auto without = [&](const std::string& key) {
        Map fields = stored;
        fields.erase(key);
        return fields;
    };
    const Timestamp now{1};
    return {
        {"first role choice", signedIn("u1"), std::nullopt, Map{{"role", "staff"}, {"updatedAt", now}}, true},
        {"owner profile", signedIn("u1"), stored,
         with({{"displayName", "Ana María"}, {"phone", "+34 600"}, {"locale", "es"}, {"updatedAt", now}}), true},
        {"someone else's document", signedIn("u2"), stored, with({{"displayName", "x"}}), false},
        {"no token", std::nullopt, std::nullopt, Map{{"role", "owner"}}, false},
        {"role outside owner and staff", signedIn("u1"), stored, with({{"role", "admin"}}), false},
        {"removing the role", signedIn("u1"), stored, without("role"), false},
        {"server-owned key kept as it was", signedIn("u1"), stored, with({{"locale", "pt"}}), true},
        {"raising claimsVersion", signedIn("u1"), stored, with({{"claimsVersion", 4}}), false},
        {"claimsVersion as a real of the same value", signedIn("u1"), stored, with({{"claimsVersion", 3.0}}), false},
        {"setting dealershipId", signedIn("u1"), stored, with({{"dealershipId", "d2"}}), false},
        {"setting staffRole", signedIn("u1"), std::nullopt, Map{{"role", "staff"}, {"staffRole", "admin"}}, false},
        {"a key the app never writes", signedIn("u1"), stored, with({{"email", "a@b.c"}}), false},
        {"one alert preference", signedIn("u1"), stored,
         with({{"notificationPrefs", Map{{"chat", false}, {"serviceDue", false}}}}), true},
        {"alert preference not a word", signedIn("u1"), stored,
         with({{"notificationPrefs", Map{{"chat", true}, {"a.b c", false}}}}), false},
        {"alert preference not a boolean", signedIn("u1"), stored, with({{"notificationPrefs", Map{{"chat", "off"}}}}),
         false},
        {"alert preferences as text", signedIn("u1"), stored, with({{"notificationPrefs", "none"}}), false},
        {"this device's token", signedIn("u1"), stored,
         with({{"fcmTokens", Map{{"tok:A-1", true}, {"tok:B-2", true}, {"tok:C-3", true}}}}), true},
        {"releasing this device's token", signedIn("u1"), stored, with({{"fcmTokens", Map{{"tok:B-2", true}}}}), true},
        {"a token marked false", signedIn("u1"), stored,
         with({{"fcmTokens", Map{{"tok:A-1", false}, {"tok:B-2", true}}}}), false},
        {"dropping every token", signedIn("u1"), stored, without("fcmTokens"), false},
        {"deleting the document", signedIn("u1"), stored, std::nullopt, false},
    };
}

// A dealership-scoped collection, as later collections declare theirs.
CollectionRules vehicleRules() {
    CollectionRules rules;
    rules.pattern = "vehicles/{vehicleId}";
    rules.get = [](const GetRequest& r) {
        const auto& fields = r.stored ? r.stored->fields : Map{};
        const auto dealership = fields.find("dealershipId");
        return dealership != fields.end() && dealership->second.kind() == Value::Kind::string &&
               isActiveStaff(r.reader, r.auth, dealership->second.asString());
    };
    rules.query = [](const QueryRequest& r) { return isStaffScopedQuery(r); };
    return rules;
}

Query vehiclesOf(std::optional<std::string> dealershipId) {
    Query query{ResourcePath::parseCollection("vehicles"), {}, {{field("plate")}}, 50};
    if (dealershipId) query.filters.push_back({field("dealershipId"), FilterOp::equal, *dealershipId});
    return query;
}

// The rules the app installs for its user documents, alone.
AccessRules userDocumentRules() {
    AccessRules rules;
    rules.add(velmorant::server::userRules());
    return rules;
}

// Two stored chat photos and one order photo, each with its download token.
struct FakeStoredFiles final : velmorant::server::StoredFileReader {
    std::optional<velmorant::server::StoredFile> find(const std::string& path) override {
        static const std::map<std::string, std::string> tokens{{"dealerships/d1/chats/c1/a b.jpg", "tok-1"},
                                                               {"dealerships/d1/chats/c2/b.jpg", "tok-2"},
                                                               {"dealerships/d1/orders/o1/before/c.jpg", "tok-3"}};
        const auto found = tokens.find(path);
        if (found == tokens.end()) return std::nullopt;
        velmorant::server::StoredFile file;
        file.path = path;
        file.downloadToken = found->second;
        return file;
    }
};

Write member(const std::string& dealershipId, const std::string& uid, Map fields) {
    return Write::set(docPath("dealerships/" + dealershipId + "/members/" + uid), std::move(fields));
}

}  // namespace

class CloudAppRulesTest : public QObject {
    Q_OBJECT

private slots:
    void userDocumentWrites() {
        const AccessRules rules = userDocumentRules();
        StoreFixture fixture;
        const ResourcePath path = docPath("users/u1");
        for (const auto& c : userWriteCases()) {
            const auto before = c.before ? doc("users/u1", *c.before) : std::nullopt;
            const auto after = c.after ? doc("users/u1", *c.after) : std::nullopt;
            const bool allowed = rules.allowWrite(c.auth, path, before, after, fixture.store().engine());
            QVERIFY2(allowed == c.allowed, c.name);
        }
    }

    void userDocumentReads() {
        const AccessRules rules = userDocumentRules();
        StoreFixture fixture;
        DocumentReader& reader = fixture.store().engine();
        const auto stored = doc("users/u1", {{"role", "owner"}});
        QVERIFY(rules.allowGet(signedIn("u1"), docPath("users/u1"), stored, reader));
        QVERIFY(rules.allowGet(signedIn("u1"), docPath("users/u1"), std::nullopt, reader));  // not yet written
        QVERIFY(!rules.allowGet(signedIn("u2"), docPath("users/u1"), stored, reader));
        QVERIFY(!rules.allowGet(std::nullopt, docPath("users/u1"), stored, reader));
        // Nobody lists users, not even with a filter on their own data.
        Query own{ResourcePath::parseCollection("users"), {{field("displayName"), FilterOp::equal, "Ana"}}, {}, 1};
        QVERIFY(!rules.allowQuery(signedIn("u1"), own, reader));
        // Paths no rule names are refused.
        QVERIFY(!rules.allowGet(signedIn("u1"), docPath("vehicles/v1"), std::nullopt, reader));
        QVERIFY(!rules.allowGet(signedIn("u1"), docPath("users/u1/private/x"), std::nullopt, reader));
        QVERIFY(!rules.allowQuery(signedIn("u1"), vehiclesOf("d1"), reader));
        QVERIFY(!rules.allowWrite(signedIn("u1"), docPath("dealerships/d1/members/u1"), std::nullopt,
                                  doc("dealerships/d1/members/u1", {{"role", "admin"}}), reader));
    }

    // The app's own writes pass through a commit; a forbidden key fails the whole commit.
    void rulesGuardCommits() {
        const AccessRules rules = userDocumentRules();
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        const ResourcePath path = docPath("users/u1");
        const WriteCheck asOwner = rules.writeCheck(signedIn("u1"));
        Write role = Write::merge(path, {{"role", "owner"}});
        role.transforms.push_back({field("updatedAt"), TransformKind::serverTimestamp, {}});
        QCOMPARE(failureCode([&] { store.commit({{role}, {}}, asOwner); }), std::string());

        Write preference =
            Write::update(path, {{"notificationPrefs", Map{{"chat", false}}}}, {field("notificationPrefs.chat")});
        preference.transforms.push_back({field("updatedAt"), TransformKind::serverTimestamp, {}});
        QCOMPARE(failureCode([&] { store.commit({{preference}, {}}, asOwner); }), std::string());

        const CommitRequest sneaky{
            {Write::merge(path, {{"displayName", "Ana"}}), Write::merge(path, {{"staffRole", "admin"}})}, {}};
        QCOMPARE(failureCode([&] { store.commit(sneaky, asOwner); }), std::string("permission-denied"));
        QVERIFY(!store.get(path)->fields.contains("displayName"));

        QCOMPARE(failureCode([&] {
                     store.commit({{Write::merge(path, {{"displayName", "x"}})}, {}}, rules.writeCheck(signedIn("u2")));
                 }),
                 std::string("permission-denied"));
    }

    // Only the server raises claimsVersion; it keeps every other field and makes a missing document.
    void claimsVersionRisesOnTheServer() {
        const AccessRules rules = userDocumentRules();
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        QCOMPARE(failureCode([&] {
                     store.commit({{raiseClaimsVersion("u1")}, {}}, rules.writeCheck(signedIn("u1")));
                 }),
                 std::string("permission-denied"));
        store.commit({{raiseClaimsVersion("u1")}, {}});
        QCOMPARE(store.get(docPath("users/u1"))->fields.at("claimsVersion").asInteger(), 1);
        store.commit({{Write::merge(docPath("users/u1"), {{"displayName", "Ana"}})}, {}},
                     rules.writeCheck(signedIn("u1")));
        store.commit({{raiseClaimsVersion("u1")}, {}});
        const Map fields = store.get(docPath("users/u1"))->fields;
        QCOMPARE(fields.at("claimsVersion").asInteger(), 2);
        QCOMPARE(fields.at("displayName").asString(), std::string("Ana"));
        QCOMPARE(failureCode([&] { raiseClaimsVersion("a/b"); }), std::string("invalid-argument"));
    }

    // A download address names a file stored under the prefix, carries that file's token and is on
    // one of the service's own origins (spelled in any case, with or without the default port).
    void downloadAddresses() {
        FakeStoredFiles files;
        const velmorant::server::DownloadAddresses addresses{files, [] {
                                                                 return std::vector<std::string>{
                                                                     "http://127.0.0.1:8080", "http://localhost:8080",
                                                                     "https://cloud.example.com", "http://h"};
                                                             }};
        const std::string prefix = "dealerships/d1/chats/c1/";
        const std::string media = "/v0/b/default/o/dealerships%2Fd1%2Fchats%2Fc1%2Fa%20b.jpg";
        const struct {
            const char* name;
            std::string url;
            bool allowed;
        } cases[] = {
            {"as the client builds it", "http://127.0.0.1:8080" + media + "?alt=media&token=tok-1", true},
            {"localhost", "http://localhost:8080" + media + "?alt=media&token=tok-1", true},
            {"the public origin, https", "https://cloud.example.com" + media + "?alt=media&token=tok-1", true},
            {"the public origin in capitals with its default port",
             "https://CLOUD.Example.com:443" + media + "?alt=media&token=tok-1", true},
            {"a foreign host", "http://tracker.invalid:9" + media + "?alt=media&token=tok-1", false},
            {"the service's host on another port", "http://127.0.0.1:8081" + media + "?alt=media&token=tok-1", false},
            {"the public origin over http", "http://cloud.example.com" + media + "?alt=media&token=tok-1", false},
            {"a host that only starts like the service's",
             "http://127.0.0.1:8080.tracker.invalid" + media + "?alt=media&token=tok-1", false},
            {"user information before the host",
             "http://127.0.0.1:8080@tracker.invalid" + media + "?alt=media&token=tok-1", false},
            {"parameters the other way round", "http://h" + media + "?token=tok-1&alt=media", true},
            {"slashes left unencoded",
             "http://h/v0/b/default/o/dealerships/d1/chats/c1/a%20b.jpg?alt=media&token=tok-1", true},
            {"wrong token", "http://h" + media + "?alt=media&token=tok-2", false},
            {"no token", "http://h" + media + "?alt=media", false},
            {"empty token", "http://h" + media + "?alt=media&token=", false},
            {"metadata, not media", "http://h" + media + "?token=tok-1", false},
            {"a parameter more", "http://h" + media + "?alt=media&token=tok-1&x=1", false},
            {"two tokens", "http://h" + media + "?alt=media&token=tok-2&token=tok-1", false},
            {"a fragment", "http://h" + media + "?alt=media&token=tok-1#x", false},
            {"another chat's photo with its own token",
             "http://h/v0/b/default/o/dealerships%2Fd1%2Fchats%2Fc2%2Fb.jpg?alt=media&token=tok-2", false},
            {"an order photo with its own token",
             "http://h/v0/b/default/o/dealerships%2Fd1%2Forders%2Fo1%2Fbefore%2Fc.jpg?alt=media&token=tok-3", false},
            {"a path that climbs out of another chat",
             "http://h/v0/b/default/o/dealerships%2Fd1%2Fchats%2Fc1%2F..%2Fc2%2Fb.jpg?alt=media&token=tok-2", false},
            {"a file that is not stored",
             "http://h/v0/b/default/o/dealerships%2Fd1%2Fchats%2Fc1%2Fz.jpg?alt=media&token=tok-1", false},
            {"another bucket", "http://h/v0/b/other/o/dealerships%2Fd1%2Fchats%2Fc1%2Fa%20b.jpg?alt=media&token=tok-1",
             false},
            {"a prefix before the route",
             "http://h/x/v0/b/default/o/dealerships%2Fd1%2Fchats%2Fc1%2Fa%20b.jpg?alt=media&token=tok-1", false},
            {"no host", "http:///v0/b/default/o/dealerships%2Fd1%2Fchats%2Fc1%2Fa%20b.jpg?alt=media&token=tok-1",
             false},
            {"another scheme", "file://h" + media + "?alt=media&token=tok-1", false},
            {"a bad escape", "http://h/v0/b/default/o/dealerships%2Fd1%2Fchats%2Fc1%2Fa%2.jpg?alt=media&token=tok-1",
             false},
            {"the folder itself", "http://h/v0/b/default/o/dealerships%2Fd1%2Fchats%2Fc1%2F?alt=media&token=tok-1",
             false},
            {"a foreign site", "https://files.example/photo.jpg", false},
            {"empty", "", false},
        };
        for (const auto& c : cases) {
            QVERIFY2(velmorant::server::isDownloadAddressUnder(addresses, c.url, prefix) == c.allowed, c.name);
        }
    }

    // Staff access follows the member document, not the token's claims.
    void staffAccessFollowsTheMemberDocument() {
        AccessRules rules;
        rules.add(vehicleRules());
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        DocumentReader& reader = store.engine();
        store.commit({{Write::set(docPath("vehicles/v1"), {{"dealershipId", "d1"}, {"plate", "ABC"}})}, {}});
        const auto vehicle = store.get(docPath("vehicles/v1"));
        const Auth staleClaims = signedIn("u1", {{"role", "owner"}});
        const Auth claimsOfD1 = signedIn("u2", {{"role", "staff"}, {"dealershipId", "d1"}, {"staffRole", "admin"}});

        // Claims alone grant nothing.
        QVERIFY(!rules.allowQuery(claimsOfD1, vehiclesOf("d1"), reader));
        QVERIFY(!rules.allowGet(claimsOfD1, docPath("vehicles/v1"), vehicle, reader));

        // A member document grants access at once, before the token carries new claims.
        store.commit({{member("d1", "u1", {{"role", "asesor"}})}, {}});
        QVERIFY(rules.allowQuery(staleClaims, vehiclesOf("d1"), reader));
        QVERIFY(rules.allowGet(staleClaims, docPath("vehicles/v1"), vehicle, reader));
        QVERIFY(!rules.allowQuery(staleClaims, vehiclesOf(std::nullopt), reader));  // unscoped
        QVERIFY(!rules.allowQuery(staleClaims, vehiclesOf("d2"), reader));          // another dealership
        QVERIFY(!rules.allowQuery(staleClaims, vehiclesOf("d1/members/u1"), reader));

        QCOMPARE(activeMembership(reader, staleClaims, "d1")->role, std::string("asesor"));
        QVERIFY(isActiveStaff(reader, staleClaims, "d1", std::array{StaffRole::admin, StaffRole::asesor}));
        QVERIFY(!isActiveStaff(reader, staleClaims, "d1", std::array{StaffRole::admin}));

        // Revocation ends access the moment it is stored; an unreadable flag counts as revoked.
        store.commit({{member("d1", "u1", {{"role", "asesor"}, {"active", false}})}, {}});
        QVERIFY(!rules.allowQuery(staleClaims, vehiclesOf("d1"), reader));
        store.commit({{member("d1", "u1", {{"role", "asesor"}, {"active", "yes"}})}, {}});
        QVERIFY(!activeMembership(reader, staleClaims, "d1"));
        store.commit({{member("d1", "u1", {{"role", "asesor"}, {"active", nullptr}})}, {}});
        QVERIFY(activeMembership(reader, staleClaims, "d1"));
        QVERIFY(!activeMembership(reader, std::nullopt, "d1"));
    }

    // An order's estimate holds its three amounts as finite numbers and its currency as text,
    // nothing else; staff changing anything else of the shape is refused.
    void anOrdersEstimateKeepsItsShape() {
        FakeStoredFiles files;
        const velmorant::server::DownloadAddresses addresses{files, [] { return std::vector<std::string>{}; }};
        AccessRules rules;
        rules.add(velmorant::server::serviceOrderRules(addresses));
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        store.commit({{member("d1", "u1", {{"role", "admin"}})}, {}});
        const Map order{{"dealershipId", "d1"},
                        {"vehicleId", "v1"},
                        {"status", "diagnostico"},
                        {"estimate", Map{{"subtotal", 0}, {"tax", 0}, {"total", 0}, {"currency", "MXN"}}}};
        const auto amounts = [](Value subtotal, Value tax, Value total, Value currency) {
            return Value{Map{{"subtotal", subtotal}, {"tax", tax}, {"total", total}, {"currency", currency}}};
        };
        const struct {
            const char* name;
            Value estimate;
            bool allowed;
        } cases[] = {
            {"whole numbers, as the app writes them", amounts(660, 0, 660, "MXN"), true},
            {"reals", amounts(150.5, 0, 150.5, "USD"), true},
            {"below zero", amounts(-20, 0, -20, "USD"), true},
            {"none", Value(), true},
            {"an amount missing", Value{Map{{"total", 150.5}, {"currency", "USD"}}}, false},
            {"the currency missing", Value{Map{{"subtotal", 1}, {"tax", 0}, {"total", 1}}}, false},
            {"a field more",
             Value{Map{{"subtotal", 1}, {"tax", 0}, {"total", 1}, {"currency", "USD"}, {"discount", 1}}}, false},
            {"an amount as text", amounts(1, 0, "1", "USD"), false},
            {"an amount null", amounts(1, Value(), 1, "USD"), false},
            {"an infinite amount", amounts(std::numeric_limits<double>::infinity(), 0, 1, "USD"), false},
            {"the currency as a number", amounts(1, 0, 1, 840), false},
            {"text", Value{"1500"}, false},
            {"a list", Value{Array{1, 0, 1, "USD"}}, false},
        };
        for (const auto& c : cases) {
            Map after = order;
            after["estimate"] = c.estimate;
            const bool allowed =
                rules.allowWrite(signedIn("u1"), docPath("serviceOrders/o1"), doc("serviceOrders/o1", order),
                                 doc("serviceOrders/o1", after), store.engine());
            QVERIFY2(allowed == c.allowed, c.name);
        }
    }

    // A role group admits a member by the exact stored word of their role; a word the records do
    // not know (another case, blank) is in no group, though the member is still active staff.
    void roleGroupsMatchTheStoredWord() {
        StoreFixture fixture;
        DocumentStore& store = fixture.store();
        DocumentReader& reader = store.engine();
        const Auth caller = signedIn("u1", {{"role", "owner"}});
        const struct {
            const char* role;
            bool frontDesk;
        } cases[] = {
            {"admin", true}, {"recepcion", true}, {"mecanico", false}, {"grua", false}, {"Asesor", false}, {"", false},
        };
        for (const auto& c : cases) {
            store.commit({{member("d1", "u1", {{"role", c.role}})}, {}});
            QVERIFY2(isActiveStaff(reader, caller, "d1", velmorant::records::kFrontDeskRoles) == c.frontDesk, c.role);
            QVERIFY2(isActiveStaff(reader, caller, "d1"), c.role);
        }
    }
};

QTEST_GUILESS_MAIN(CloudAppRulesTest)
#include "cloud_app_rules_test.moc"
