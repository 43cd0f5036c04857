// The sliding window of attempts per key, and its memory: keys idle for a window are forgotten.
#include "util/attempt_limiter.h"

#include <QTest>

using velmorant::server::AttemptLimiter;

class CloudAttemptLimiterTest : public QObject {
    Q_OBJECT

private slots:
    void attemptsSlideOutOfTheWindow() {
        AttemptLimiter limiter(3, 60);
        QVERIFY(limiter.admit("a", 0));
        QVERIFY(limiter.admit("a", 10));
        QVERIFY(limiter.admit("a", 20));
        QVERIFY(!limiter.admit("a", 30));  // a refused attempt is not counted
        QVERIFY(limiter.allows("b", 30));
        QVERIFY(!limiter.allows("a", 59));
        QVERIFY(limiter.admit("a", 60));  // the attempt at 0 left the window
        QVERIFY(!limiter.admit("a", 61));

        // Failures recorded past the limit keep the key refused until the latest ones leave.
        AttemptLimiter failures(2, 60);
        for (int t = 0; t < 100; t += 10) failures.record("k", t);
        QVERIFY(!failures.allows("k", 139));  // the attempts at 80 and 90 still count
        QVERIFY(failures.allows("k", 140));

        failures.clear("k");
        QVERIFY(failures.allows("k", 91));
        failures.record("x\n1", 0);
        failures.record("x\n2", 0);
        failures.record("y", 0);
        failures.record("y", 0);
        failures.clearWhere([](const std::string& key) { return key.starts_with("x\n"); });
        QCOMPARE(failures.trackedKeys(), std::size_t(1));
        QVERIFY(!failures.allows("y", 1));
    }

    // A sweep of many keys leaves nothing behind once its window passes, and keys still within
    // theirs are kept.
    void idleKeysAreForgotten() {
        AttemptLimiter limiter(5, 60);
        for (int i = 0; i < 20000; ++i) limiter.record("sweep" + std::to_string(i), i / 1000);
        QCOMPARE(limiter.trackedKeys(), std::size_t(20000));
        limiter.record("late", 70);
        QCOMPARE(limiter.trackedKeys(), std::size_t(9000 + 1));  // those of seconds 11 to 19 remain
        limiter.record("last", 200);
        QCOMPARE(limiter.trackedKeys(), std::size_t(1));
        QVERIFY(limiter.allows("sweep19999", 200));
    }
};

QTEST_GUILESS_MAIN(CloudAttemptLimiterTest)
#include "cloud_attempt_limiter_test.moc"
