/*
 * Exercises the storage routes of a CloudTestServer over HTTP: path checking, uploads and their
 * per-path rules, downloads gated by token, replacement by the uploader only, refusals decided on
 * the request head, per-account daily allowances, a disk floor, checkpointing of the database log,
 * and files kept across restarts. Helpers build the upload, metadata and media targets, sign users
 * up, and seed documents on the server's IO thread. Dealership combines these into one server with
 * a seeded member, chat and vehicle. Each slot builds its own Dealership, so tests share only the
 * isolated folders and the silenced log sink.
 */
#include "documents/store_service.h"
#include "cloud/cloud_test_server.h"
#include "storage/storage_path.h"
#include "support/test_support.h"
#include "util/log.h"
#include "util/sqlite.h"

#include "velmorant/store/store_error.h"

#include <QDir>
#include <QTcpSocket>

#include <functional>
#include <limits>
#include <QTest>

using namespace velmorant;
using velmorant::testing::CloudTestServer;
using velmorant::testing::HttpResult;

namespace {

// Two bodies that differ in their leading bytes, each padded with 200 filler bytes; the rule rows
// accept the first as photo content and refuse the second, whatever content type is declared.
const QByteArray jpeg = QByteArray::fromHex("ffd8ffe000104a464946") + QByteArray(200, 'x');
const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(200, 'x');

// The whole object path is percent-encoded into one query value, so slashes travel as %2F, just as
// in the hand-written targets of uploadsAreRefusedOnTheirHead.
QString uploadTarget(const QString& path) {
    return "/v0/b/default/o?name=" + QString::fromLatin1(QUrl::toPercentEncoding(path));
}
// The encoded path forms a single segment after /o/; a GET here returns the object's description,
// including downloadTokens, and needs a caller the rules allow.
QString fileTarget(const QString& path) {
    return "/v0/b/default/o/" + QString::fromLatin1(QUrl::toPercentEncoding(path));
}
// The token is percent-encoded too; an empty token still yields a bare token= parameter, which the
// tests expect to be refused.
QString mediaTarget(const QString& path, const QString& token) {
    return fileTarget(path) + "?alt=media&token=" + QString::fromLatin1(QUrl::toPercentEncoding(token));
}

struct User {
    QString uid;
    QByteArray token;
};

// Takes the uid from localId and the bearer from idToken; nothing is checked here, so a failed
// sign-up shows up only through later statuses.
User signUp(CloudTestServer& cloud, const QString& email) {
    const HttpResult session = cloud.signUp(email);
    return {session.body.value("localId").toString(), session.body.value("idToken").toString().toUtf8()};
}

// Commits as the server through the document store, so access rules do not apply; path and fields
// are captured by reference and must outlive the call on the IO thread.
void putDocument(CloudTestServer& cloud, const std::string& path, store::Map fields) {
    cloud.server().onIoThread([&] {
        cloud.server().documents().commitAsServer(
            {{store::Write::set(store::ResourcePath::parseDocument(path), fields)}, {}});
    });
}

// A dealership d1 with an active mechanic and a signed-in owner of one of its vehicles who is not staff.
struct Dealership {
    // Member order matters: cloud is declared before staff and owner, so the server exists when
    // their initializers sign up, and both uids are set before this body seeds documents. adjust
    // edits the ServerConfig, for example allowances or the disk floor.
    explicit Dealership(std::function<void(server::ServerConfig&)> adjust = {})
        : cloud(server::AuthLimits{}, QString(), /*withAppBackend=*/true, std::move(adjust)) {
        // Makes staff an active member of d1 with role mecanico, which the staff-only rows depend
        // on.
        putDocument(cloud, "dealerships/d1/members/" + staff.uid.toStdString(),
                    {{"role", "mecanico"}, {"active", true}});
        // Chat c1 lists only owner as a participant; aFileIsReplacedOnlyByItsUploader rewrites it
        // to add staff.
        putDocument(cloud, "chats/c1",
                    {{"dealershipId", "d1"},
                     {"ownerUid", owner.uid.toStdString()},
                     {"participantUids", store::Array{owner.uid.toStdString()}}});
        // Vehicle v1 links owner to d1, which lets owner upload fault photos under d1 but not
        // under d2 or none.
        putDocument(cloud, "vehicles/v1", {{"dealershipId", "d1"}, {"ownerUid", owner.uid.toStdString()}});
    }
    CloudTestServer cloud;
    User staff = signUp(cloud, "staff@example.com");
    User owner = signUp(cloud, "owner@example.com");
};

}  // namespace

class CloudStorageTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void initTestCase() {
        // Silences server logging for every slot; cleanupTestCase clears the sink again with
        // nullptr.
        server::setLogSink([](const std::string&) {});
    }
    void cleanupTestCase() { server::setLogSink(nullptr); }

    // Each path must come back byte for byte or be refused. Dots inside a segment are allowed,
    // while . and .. segments, empty segments, leading or trailing slashes, backslashes, control
    // bytes, NUL, malformed or overlong UTF-8, and an over-long path are refused.
    void pathsAreCheckedNotRewritten_data() {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("photo") << QByteArray("dealerships/d1/orders/o1/before/a.jpg") << true;
        QTest::newRow("non-ASCII") << QByteArray("dealerships/d1/chats/c1/fotó.jpg") << true;
        QTest::newRow("dots inside a name") << QByteArray("a/b..c/d.jpg") << true;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("absolute") << QByteArray("/dealerships/d1/a.jpg") << false;
        QTest::newRow("empty segment") << QByteArray("dealerships//a.jpg") << false;
        QTest::newRow("trailing slash") << QByteArray("dealerships/d1/") << false;
        QTest::newRow("parent") << QByteArray("dealerships/d1/../d2/a.jpg") << false;
        QTest::newRow("leading parent") << QByteArray("../a.jpg") << false;
        QTest::newRow("current") << QByteArray("./a.jpg") << false;
        QTest::newRow("backslash") << QByteArray("dealerships\\d1\\a.jpg") << false;
        QTest::newRow("control character") << QByteArray("a/b\nc.jpg") << false;
        // The explicit length 9 keeps the NUL and the bytes after it; without it the literal would
        // end at the NUL.
        QTest::newRow("NUL") << QByteArray("a/b\0c.jpg", 9) << false;
        QTest::newRow("broken UTF-8") << QByteArray("a/\xC3(.jpg") << false;
        QTest::newRow("overlong dot") << QByteArray("a/\xC0\xAE\xC0\xAE/b.jpg") << false;
        // 2 + 1023 = 1025 bytes; the rows show the bound lies at or below that, not where exactly.
        QTest::newRow("too long") << QByteArray("a/" + QByteArray(1023, 'x')) << false;
    }
    void pathsAreCheckedNotRewritten() {
        QFETCH(QByteArray, path);
        QFETCH(bool, accepted);
        // An explicit length keeps embedded NUL bytes through the conversion from QByteArray.
        const std::string text(path.constData(), static_cast<std::size_t>(path.size()));
        try {
            // An accepted path must be returned unchanged, so a check that normalised it, for
            // example by resolving a segment, would fail this comparison.
            QCOMPARE(server::checkedStoragePath(text), text);
            QVERIFY(accepted);
        } catch (const store::StoreError& error) {
            // Landing here on an accepted row fails with the error text; each refusal must carry
            // the invalid-argument code.
            QVERIFY2(!accepted, error.what());
            QCOMPARE(std::string(error.codeName()), std::string("invalid-argument"));
        }
    }

    void anUploadIsReadByItsDownloadAddressOnly() {
        Dealership d;
        const QString path = "dealerships/d1/orders/o1/before/4f7c.jpg";
        // The metadata travels as a percent-encoded JSON object in the query, and the reply echoes
        // it under metadata.
        const HttpResult uploaded =
            d.cloud.post(uploadTarget(path) + "&metadata=" + QUrl::toPercentEncoding(R"({"takenBy":"Luis"})"), jpeg,
                         "image/jpeg", d.staff.token);
        QCOMPARE(uploaded.status, 200);
        QCOMPARE(uploaded.body.value("name").toString(), path);
        QCOMPARE(uploaded.body.value("contentType").toString(), "image/jpeg");
        // size comes back as a decimal string, so it is compared as text.
        QCOMPARE(uploaded.body.value("size").toString(), QString::number(jpeg.size()));
        QCOMPARE(uploaded.body.value("metadata").toObject().value("takenBy").toString(), "Luis");
        const QString token = uploaded.body.value("downloadTokens").toString();
        // 43 is the length 32 bytes take in unpadded base64 (32 × 4 / 3, rounded up); the check
        // only bounds the length from below.
        QVERIFY(token.size() >= 43);  // 32 random bytes

        const HttpResult bytes = d.cloud.get(mediaTarget(path, token));  // no bearer: the token authorises
        QCOMPARE(bytes.status, 200);
        QCOMPARE(bytes.raw, jpeg);
        QCOMPARE(bytes.contentType, QByteArray("image/jpeg"));

        // A second file gets its own token, which does not open the first.
        const QString other = "dealerships/d1/orders/o1/after/9a1b.jpg";
        const QString otherToken = d.cloud.post(uploadTarget(other), jpeg, "image/jpeg", d.staff.token)
                                       .body.value("downloadTokens")
                                       .toString();
        QVERIFY(otherToken != token);
        // Each target is refused with 403 even though a staff bearer is sent: another file's
        // token, the token less its last character, an empty token, no token at all, and a valid
        // token on a path holding no file. The bearer never stands in for the download token.
        for (const QString& target :
             {mediaTarget(path, otherToken), mediaTarget(path, token.left(42)), mediaTarget(path, ""),
              fileTarget(path) + "?alt=media", mediaTarget("dealerships/d1/orders/o1/before/none.jpg", token)}) {
            const HttpResult refused = d.cloud.get(target, d.staff.token);
            QCOMPARE(refused.status, 403);
            QCOMPARE(refused.errorStatus(), "PERMISSION_DENIED");
        }

        // Metadata (and so the token) needs a caller the rules allow.
        const HttpResult meta = d.cloud.get(fileTarget(path), d.staff.token);
        QCOMPARE(meta.status, 200);
        QCOMPARE(meta.body.value("downloadTokens").toString(), token);
        // owner is signed in but is not staff of d1, so the metadata read is refused with 403;
        // with no bearer at all it is 401.
        QCOMPARE(d.cloud.get(fileTarget(path), d.owner.token).status, 403);
        QCOMPARE(d.cloud.get(fileTarget(path)).status, 401);
    }

    void uploadsAreRefusedByRules_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<int>("httpStatus");
        const QString order = "dealerships/d1/orders/o1/before/a.jpg";
        QTest::newRow("staff, order photo") << "staff" << order << jpeg << QByteArray("image/jpeg") << 200;
        QTest::newRow("no token") << "nobody" << order << jpeg << QByteArray("image/jpeg") << 401;
        QTest::newRow("bad token") << "forged" << order << jpeg << QByteArray("image/jpeg") << 401;
        QTest::newRow("not staff") << "owner" << order << jpeg << QByteArray("image/jpeg") << 403;
        QTest::newRow("staff of another dealership")
            << "staff"
            << "dealerships/d2/orders/o1/before/a.jpg" << jpeg << QByteArray("image/jpeg") << 403;
        // The declared type and the leading bytes are both checked: PNG bytes are refused whether
        // they are labelled image/png or image/jpeg.
        QTest::newRow("PNG type") << "staff" << order << png << QByteArray("image/png") << 403;
        QTest::newRow("PNG bytes sent as JPEG") << "staff" << order << png << QByteArray("image/jpeg") << 403;
        QTest::newRow("not .jpg") << "staff"
                                  << "dealerships/d1/orders/o1/before/a.exe" << jpeg << QByteArray("image/jpeg") << 403;
        QTest::newRow("unknown phase") << "staff"
                                       << "dealerships/d1/orders/o1/during/a.jpg" << jpeg << QByteArray("image/jpeg")
                                       << 403;
        QTest::newRow("path no rule names") << "staff"
                                            << "dealerships/d1/a.jpg" << jpeg << QByteArray("image/jpeg") << 403;
        // A .. segment fails the path check itself with 400 before any rule is consulted, so it
        // cannot climb from d1 into d2.
        QTest::newRow("parent segment") << "staff"
                                        << "dealerships/d1/orders/../../d2/orders/o1/before/a.jpg" << jpeg
                                        << QByteArray("image/jpeg") << 400;
        // An empty content type makes the request malformed (400) rather than a rule refusal.
        QTest::newRow("no content type") << "staff" << order << jpeg << QByteArray() << 400;
        // 5 << 20 extra filler bytes push the body past the photo limit the rules set, so the rule
        // answers 403 rather than the 413 of the upload bound.
        QTest::newRow("over the photo limit")
            << "staff" << order << jpeg + QByteArray(5 << 20, 'x') << QByteArray("image/jpeg") << 403;
        QTest::newRow("participant, chat photo")
            << "owner"
            << "dealerships/d1/chats/c1/a.jpg" << jpeg << QByteArray("image/jpeg") << 200;
        QTest::newRow("participant, chat of another dealership")
            << "owner"
            << "dealerships/d2/chats/c1/a.jpg" << jpeg << QByteArray("image/jpeg") << 403;
        QTest::newRow("not a participant")
            << "owner"
            << "dealerships/d1/chats/c2/a.jpg" << jpeg << QByteArray("image/jpeg") << 403;
        QTest::newRow("owner, new fault photo")
            << "owner"
            << "dealerships/d1/faults/f1/a.jpg" << jpeg << QByteArray("image/jpeg") << 200;
        QTest::newRow("staff, fault photo")
            << "staff"
            << "dealerships/d1/faults/f1/a.jpg" << jpeg << QByteArray("image/jpeg") << 200;
        // owner's vehicle ties them only to d1, so fault photos under d2 or none are refused.
        QTest::newRow("owner, fault photo of a dealership without their vehicle")
            << "owner"
            << "dealerships/d2/faults/f1/a.jpg" << jpeg << QByteArray("image/jpeg") << 403;
        QTest::newRow("owner, fault photo of no dealership")
            << "owner"
            << "dealerships/none/faults/f1/a.jpg" << jpeg << QByteArray("image/jpeg") << 403;
    }
    void uploadsAreRefusedByRules() {
        QFETCH(QString, who);
        QFETCH(QString, path);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, contentType);
        QFETCH(int, httpStatus);
        Dealership d;
        // forged is owner's token with one extra character appended, which the rows expect to be
        // rejected with 401; nobody sends an empty token.
        const QByteArray token = who == "staff"    ? d.staff.token
                                 : who == "owner"  ? d.owner.token
                                 : who == "forged" ? d.owner.token + "x"
                                                   : QByteArray();
        const HttpResult result = d.cloud.post(uploadTarget(path), bytes, contentType, token);
        QCOMPARE(result.status, httpStatus);
        // After any refusal, staff must find no downloadTokens for the path, which shows nothing
        // was stored.
        if (httpStatus != 200) QVERIFY(!d.cloud.get(fileTarget(path), d.staff.token).body.contains("downloadTokens"));
    }

    // Stored bytes are replaced only by the account that uploaded them, whatever the path's rule
    // lets others upload there; the uploader's replacement (a retry after a lost reply) gets a new
    // address and the old one stops serving.
    void aFileIsReplacedOnlyByItsUploader_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("uploader");
        QTest::addColumn<QString>("replacer");
        QTest::newRow("chat photo, owner over staff") << "dealerships/d1/chats/c1/staff.jpg"
                                                      << "staff"
                                                      << "owner";
        QTest::newRow("chat photo, staff over owner") << "dealerships/d1/chats/c1/owner.jpg"
                                                      << "owner"
                                                      << "staff";
        QTest::newRow("order photo, staff over staff") << "dealerships/d1/orders/o1/before/a.jpg"
                                                       << "staff"
                                                       << "staff2";
    }
    void aFileIsReplacedOnlyByItsUploader() {
        QFETCH(QString, path);
        QFETCH(QString, uploader);
        QFETCH(QString, replacer);
        Dealership d;
        // staff2 becomes a second active member of d1, and c1 is rewritten to list both owner and
        // staff, so each replacer is allowed by the path's rule and only the uploader check can
        // refuse.
        const User staff2 = signUp(d.cloud, "staff2@example.com");
        putDocument(d.cloud, "dealerships/d1/members/" + staff2.uid.toStdString(),
                    {{"role", "mecanico"}, {"active", true}});
        putDocument(d.cloud, "chats/c1",
                    {{"dealershipId", "d1"},
                     {"ownerUid", d.owner.uid.toStdString()},
                     {"participantUids", store::Array{d.owner.uid.toStdString(), d.staff.uid.toStdString()}}});
        const auto tokenOf = [&](const QString& who) {
            return who == "staff" ? d.staff.token : who == "owner" ? d.owner.token : staff2.token;
        };
        const HttpResult original = d.cloud.post(uploadTarget(path), jpeg, "image/jpeg", tokenOf(uploader));
        QCOMPARE(original.status, 200);
        const QString address = mediaTarget(path, original.body.value("downloadTokens").toString());

        const HttpResult replaced = d.cloud.post(uploadTarget(path), jpeg + "other", "image/jpeg", tokenOf(replacer));
        QCOMPARE(replaced.status, 403);
        QCOMPARE(replaced.errorStatus(), "PERMISSION_DENIED");
        // The refused replacement leaves the first bytes served at the first address.
        QCOMPARE(d.cloud.get(address).raw, jpeg);

        const QByteArray newer = jpeg + "newer";
        const HttpResult own = d.cloud.post(uploadTarget(path), newer, "image/jpeg", tokenOf(uploader));
        QCOMPARE(own.status, 200);
        const QString newAddress = mediaTarget(path, own.body.value("downloadTokens").toString());
        // The uploader's own replacement gets a new token, and the old address then answers 403.
        QVERIFY(newAddress != address);
        QCOMPARE(d.cloud.get(newAddress).raw, newer);
        QCOMPARE(d.cloud.get(address).status, 403);
        // Sending the same bytes again still succeeds and serves them, as a retry after a lost
        // reply would.
        const HttpResult retried = d.cloud.post(uploadTarget(path), newer, "image/jpeg", tokenOf(uploader));
        QCOMPARE(retried.status, 200);
        QCOMPARE(d.cloud.get(mediaTarget(path, retried.body.value("downloadTokens").toString())).raw, newer);
    }

    // An upload is decided on its head: a refusal comes at once, while the declared body (10 MiB
    // less 1 KiB, never sent) would take the client a long time; so does a length past its route's bound.
    void uploadsAreRefusedOnTheirHead_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("httpStatus");
        const QByteArray order = "/v0/b/default/o?name=dealerships%2Fd1%2Forders%2Fo1%2Fbefore%2Fa.jpg";
        // (10 << 20) − 1024 = 10484736 bytes: below the upload bound, so the length passes, yet
        // over the photo bound, so the rows are decided by auth and rules.
        const qint64 large = (10 << 20) - 1024;
        QTest::newRow("no token") << "nobody" << order << large << 401;
        QTest::newRow("bad token") << "forged" << order << large << 401;
        QTest::newRow("no rule for the path")
            << "staff" << QByteArray("/v0/b/default/o?name=dealerships%2Fd1%2Fa.jpg") << large << 403;
        QTest::newRow("not staff") << "owner" << order << large << 403;
        QTest::newRow("over the photo bound") << "staff" << order << large << 403;
        // (10 << 20) + 1 = 10485761 is one byte past the upload route's bound, so a valid staff
        // caller still gets 413.
        QTest::newRow("over the upload bound") << "staff" << order << qint64(10 << 20) + 1 << 413;
        // Other routes, including a bucket path that only resembles the upload prefix, keep a 1
        // MiB bound, so 1048577 bytes gets 413 even without a token.
        QTest::newRow("other route over 1 MiB")
            << "nobody" << QByteArray("/v1/accounts:signUp") << qint64(1 << 20) + 1 << 413;
        QTest::newRow("prefix look-alike over 1 MiB")
            << "nobody" << QByteArray("/v0/b/other/o?name=a") << qint64(1 << 20) + 1 << 413;
    }
    void uploadsAreRefusedOnTheirHead() {
        QFETCH(QString, who);
        QFETCH(QByteArray, target);
        QFETCH(qint64, length);
        QFETCH(int, httpStatus);
        Dealership d;
        const QByteArray token = who == "staff"    ? d.staff.token
                                 : who == "owner"  ? d.owner.token
                                 : who == "forged" ? d.owner.token + "x"
                                                   : QByteArray();
        // A raw socket lets the test declare a Content-Length far larger than it sends: only three
        // body bytes follow the head, so the reply has to come from the head alone.
        QTcpSocket socket;
        socket.connectToHost("127.0.0.1", d.cloud.server().port());
        QVERIFY(socket.waitForConnected(5000));
        socket.write("POST " + target + " HTTP/1.1\r\nHost: x\r\nContent-Type: image/jpeg\r\n" +
                     (token.isEmpty() ? QByteArray() : "Authorization: Bearer " + token + "\r\n") +
                     "Content-Length: " + QByteArray::number(length) + "\r\n\r\n" + jpeg.left(3));
        QByteArray reply;
        // Reads until both the end of the headers and the two closing braces of the JSON error
        // body have arrived, or until 30 s pass with no data; the reply is then judged on whatever
        // came.
        while (!reply.contains("\r\n\r\n") || !reply.contains("}}")) {
            if (!socket.waitForReadyRead(30000)) break;
            reply += socket.readAll();
        }
        QVERIFY2(reply.startsWith("HTTP/1.1 " + QByteArray::number(httpStatus)), reply.left(200).constData());
        // A refusal on the head must leave no partial upload in the receiving folder.
        QVERIFY(QDir(d.cloud.dataFolder() + "/receiving").isEmpty());
    }

    void aFaultPhotoIsNeverReplacedByAnotherUser() {
        Dealership d;
        const User stranger = signUp(d.cloud, "stranger@example.com");
        const QString path = "dealerships/d1/faults/f1/a.jpg";
        QCOMPARE(d.cloud.post(uploadTarget(path), jpeg, "image/jpeg", d.owner.token).status, 200);
        // stranger may not replace owner's fault photo, so the original file stays in place.
        QCOMPARE(d.cloud.post(uploadTarget(path), jpeg + "evil", "image/jpeg", stranger.token).status, 403);
        QCOMPARE(d.cloud.get(fileTarget(path), d.owner.token).status, 200);  // the uploader
        // Metadata reads: the uploading owner and staff of d1 are allowed, stranger is not.
        QCOMPARE(d.cloud.get(fileTarget(path), stranger.token).status, 403);
        QCOMPARE(d.cloud.get(fileTarget(path), d.staff.token).status, 200);
    }

    // Each account's uploads of the last day are bounded (files and bytes); another account and
    // the next day are not held back, and a disk short of its floor refuses every upload for now.
    void uploadsHaveADailyAllowance() {
        // The day allows 3 files and 10 × 210 + 5 = 2105 bytes, since jpeg is 10 leading bytes
        // plus 200 filler.
        Dealership d([](server::ServerConfig& config) {
            config.uploadsPerAccountPerDay = 3;
            config.uploadBytesPerAccountPerDay = 10 * jpeg.size() + 5;
        });
        const auto upload = [&](const User& user, const QString& name, const QByteArray& bytes = jpeg) {
            return d.cloud.post(uploadTarget("dealerships/d1/chats/c1/" + name), bytes, "image/jpeg", user.token);
        };
        // Three uploads use the whole file allowance but only 630 of the 2105 bytes, so the fourth
        // is refused for its file count.
        for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) QCOMPARE(upload(d.owner, name).status, 200);
        const HttpResult refused = upload(d.owner, "4.jpg");
        QCOMPARE(refused.status, 429);
        QCOMPARE(refused.errorStatus(), "RESOURCE_EXHAUSTED");
        QVERIFY(refused.body.value("error").toObject().value("message").toString().contains("3 files a day"));
        QVERIFY(
            !d.cloud.get(fileTarget("dealerships/d1/chats/c1/4.jpg"), d.staff.token).body.contains("downloadTokens"));
        // staff's first upload succeeds because the counts are kept per account.
        QCOMPARE(upload(d.staff, "s.jpg").status, 200);  // another account
        // A full day's advance ends the window; a new ID token is taken after the jump before
        // owner uploads again.
        d.cloud.advanceClock(24 * 60 * 60);
        d.owner.token = d.cloud.signIn("owner@example.com").body.value("idToken").toString().toUtf8();
        QCOMPARE(upload(d.owner, "4.jpg").status, 200);
        // Bytes: one large file past what is left of today's bytes.
        QCOMPARE(upload(d.owner, "big.jpg", jpeg + QByteArray(10 * jpeg.size(), 'x')).status, 429);

        // No free space can meet a floor of the largest int64, so this server refuses uploads with
        // reason DISK_FLOOR and a Retry-After equal to the default diskFloorRetryAfterSeconds.
        Dealership full(
            [](server::ServerConfig& config) { config.minFreeDiskBytes = std::numeric_limits<std::int64_t>::max(); });
        const HttpResult noSpace =
            full.cloud.post(uploadTarget("dealerships/d1/chats/c1/a.jpg"), jpeg, "image/jpeg", full.owner.token);
        QCOMPARE(noSpace.status, 429);
        QCOMPARE(noSpace.body.value("error").toObject().value("details").toObject().value("reason").toString(),
                 "DISK_FLOOR");
        QCOMPARE(noSpace.retryAfter, QByteArray::number(server::ServerConfig{}.diskFloorRetryAfterSeconds));
    }

    // A body refused once it arrived (its bytes break the path's rule) was received all the same:
    // it counts toward its account's day, in files and in bytes.
    void aBodyRefusedOnceItArrivedCountsTowardTheDay_data() {
        QTest::addColumn<qint64>("files");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("named");
        // files row: the refused PNG counts as the first file and 1.jpg as the second, so 2.jpg
        // goes past 2 files.
        QTest::newRow("files") << qint64(2) << qint64(1 << 20) << "2 files a day";
        // bytes row: 208 + 210 + 105 = 523 bytes; after the PNG and 1.jpg, 105 remain, fewer than
        // 2.jpg's 210.
        QTest::newRow("bytes") << qint64(10) << qint64(png.size() + jpeg.size() + jpeg.size() / 2) << "bytes a day";
    }
    void aBodyRefusedOnceItArrivedCountsTowardTheDay() {
        QFETCH(qint64, files);
        QFETCH(qint64, bytes);
        QFETCH(QString, named);
        Dealership d([files, bytes](server::ServerConfig& config) {
            config.uploadsPerAccountPerDay = files;
            config.uploadBytesPerAccountPerDay = bytes;
        });
        const auto upload = [&](const QString& name, const QByteArray& body) {
            return d.cloud.post(uploadTarget("dealerships/d1/chats/c1/" + name), body, "image/jpeg", d.owner.token);
        };
        QCOMPARE(upload("not-a-photo.jpg", png).status, 403);  // decided on its first bytes
        QCOMPARE(upload("1.jpg", jpeg).status, 200);
        const HttpResult refused = upload("2.jpg", jpeg);
        QCOMPARE(refused.status, 429);
        QVERIFY(refused.body.value("error").toObject().value("message").toString().contains(named));
    }

    // Replacing one path counts every upload against the allowance, not the one file it leaves:
    // at 4 KiB a time under a 512 KiB day (4 MiB under 512 MiB, scaled down), the 129th is refused.
    void replacementsCountAgainstTheAllowance_data() {
        QTest::addColumn<qint64>("files");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<QString>("named");
        // bytes row: 512 KiB / 4 KiB = 128 uploads fit and the 129th is refused; in the files row
        // the file count of 5 is reached first.
        QTest::newRow("bytes") << qint64(1000) << qint64(512 << 10) << 128 << "bytes a day";
        QTest::newRow("files") << qint64(5) << qint64(512 << 10) << 5 << "5 files a day";
    }
    void replacementsCountAgainstTheAllowance() {
        QFETCH(qint64, files);
        QFETCH(qint64, bytes);
        QFETCH(int, accepted);
        QFETCH(QString, named);
        Dealership d([&](server::ServerConfig& config) {
            config.uploadsPerAccountPerDay = files;
            config.uploadBytesPerAccountPerDay = bytes;
        });
        const QString path = "dealerships/d1/orders/o1/before/a.jpg";
        // Pads the body to exactly 4096 bytes, so 128 replacements fill 524288 bytes.
        const QByteArray photo = jpeg + QByteArray((4 << 10) - jpeg.size(), 'x');
        for (int i = 0; i < accepted; ++i) {
            const HttpResult stored = d.cloud.post(uploadTarget(path), photo, "image/jpeg", d.staff.token);
            QVERIFY2(stored.status == 200, qPrintable(QString("upload %1 got %2").arg(i + 1).arg(stored.status)));
        }
        const HttpResult refused = d.cloud.post(uploadTarget(path), photo, "image/jpeg", d.staff.token);
        QCOMPARE(refused.status, 429);
        QVERIFY(refused.body.value("error").toObject().value("message").toString().contains(named));
        // The refusal stays across a restart, and the day's window ends it.
        d.cloud.restart();
        QCOMPARE(d.cloud.post(uploadTarget(path), photo, "image/jpeg", d.staff.token).status, 429);
        d.cloud.advanceClock(24 * 60 * 60);
        d.staff.token = d.cloud.signIn("staff@example.com").body.value("idToken").toString().toUtf8();
        QCOMPARE(d.cloud.post(uploadTarget(path), photo, "image/jpeg", d.staff.token).status, 200);
    }

    // Storing, replacing, reading and counting files leave no read open on the service's
    // database: a checkpoint from another connection copies every frame of its log.
    void theServiceDatabaseLogIsCheckpointedWhileRunning() {
        Dealership d;
        const QString path = "dealerships/d1/orders/o1/before/a.jpg";
        QString token;
        // Three uploads to one path with different trailing bytes, so token ends up holding the
        // last one's.
        for (int i = 0; i < 3; ++i)
            token = d.cloud.post(uploadTarget(path), jpeg + QByteArray::number(i), "image/jpeg", d.staff.token)
                        .body.value("downloadTokens")
                        .toString();
        QCOMPARE(d.cloud.get(mediaTarget(path, token)).status, 200);
        QCOMPARE(d.cloud.get(fileTarget(path), d.staff.token).status, 200);

        // A second connection to the service's database file; a passive checkpoint reports busy,
        // frames in the log, and frames checkpointed. Busy 0 with all frames copied shows no read
        // was left open to hold the checkpoint back.
        server::SqliteDatabase outside((d.cloud.dataFolder() + "/velmorant-cloud.sqlite3").toStdString());
        auto checkpoint = outside.prepare("PRAGMA wal_checkpoint(PASSIVE)");
        QVERIFY(checkpoint.step());
        QCOMPARE(checkpoint.integer(0), std::int64_t(0));  // not blocked
        QVERIFY(checkpoint.integer(1) > 0);
        QCOMPARE(checkpoint.integer(2), checkpoint.integer(1));  // every frame of the log
    }

    void filesSurviveARestart() {
        Dealership d;
        const QString path = "dealerships/d1/chats/c1/a.jpg";
        const QString token =
            d.cloud.post(uploadTarget(path), jpeg, "image/jpeg", d.owner.token).body.value("downloadTokens").toString();
        d.cloud.restart();
        // The token issued before the restart still serves the same bytes after it.
        QCOMPARE(d.cloud.get(mediaTarget(path, token)).raw, jpeg);
    }
};

// Runs the slots under a QCoreApplication, since no widgets are involved.
QTEST_GUILESS_MAIN(CloudStorageTest)
#include "cloud_storage_test.moc"
