// The refusal log: one line per address group and reason per interval, counting the rest; the
// sources it remembers are bounded; and no log line is longer than 1 KiB.
#include "util/log.h"
#include "util/throttled_log.h"

#include <QTest>

#include <algorithm>
#include <atomic>
#include <thread>
#include <string>
#include <vector>

using namespace velmorant::server;
using namespace std::chrono_literals;

namespace {

// The lines the log writes while it lives.
class Lines {
public:
    Lines() {
        setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~Lines() { setLogSink(nullptr); }
    std::size_t containing(const std::string& text) const {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }
    std::vector<std::string> lines;
};

}  // namespace

class CloudThrottledLogTest : public QObject {
    Q_OBJECT

    std::chrono::steady_clock::time_point now_{};
    ThrottledLog::Clock clock() {
        return [this] { return now_; };
    }

private slots:
    void aFloodGivesOneLinePerIntervalWithItsCount() {
        Lines log;
        ThrottledLog refusals(1min, 16, clock());
        for (int i = 0; i < 500; ++i) {
            refusals.write("10.0.0.1", "too many", "refusing 10.0.0.1");
            now_ += 100ms;  // 50 s in all
        }
        refusals.write("10.0.0.1", "bad body", "bad body from 10.0.0.1");  // another reason has its own line
        refusals.write("10.0.0.2", "too many", "refusing 10.0.0.2");       // and another address
        QCOMPARE(log.lines.size(), std::size_t(3));
        QCOMPARE(log.lines[0], std::string("velmorant-cloud: refusing 10.0.0.1"));

        now_ += 10s;  // a minute after the first line: the next says how many were held back
        refusals.write("10.0.0.1", "too many", "refusing 10.0.0.1");
        QCOMPARE(log.lines.size(), std::size_t(4));
        QVERIFY2(log.lines[3].find("refusing 10.0.0.1 (499 more like it") != std::string::npos, log.lines[3].c_str());
    }

    // A source that falls quiet still has its count said, once, at the next sweep; then it is forgotten.
    void aQuietSourceHasItsCountSaidAndIsForgotten() {
        Lines log;
        ThrottledLog refusals(1min, 16, clock());
        for (int i = 0; i < 3; ++i) refusals.write("10.0.0.3", "too many", "refusing 10.0.0.3");
        now_ += 2min;
        refusals.write("10.0.0.4", "too many", "refusing 10.0.0.4");
        QCOMPARE(log.containing("(2 more like it"), std::size_t(1));
        now_ += 2min;
        refusals.write("10.0.0.4", "too many", "refusing 10.0.0.4");
        refusals.write("10.0.0.3", "too many", "refusing 10.0.0.3");  // forgotten: a plain line again
        QCOMPARE(log.containing("refusing 10.0.0.3"), std::size_t(2));
        QCOMPARE(log.containing("more like it"), std::size_t(1));
    }

    // Past the bound on sources, new ones are only counted, and said in one line per interval.
    void sourcesAreBounded() {
        Lines log;
        ThrottledLog refusals(1min, 4, clock());
        for (int i = 0; i < 1000; ++i) {
            const std::string address = "10.1.0." + std::to_string(i);
            refusals.write(address, "too many", "refusing " + address);
        }
        QCOMPARE(log.lines.size(), std::size_t(4));
        now_ += 1min;
        refusals.write("10.9.9.9", "too many", "refusing 10.9.9.9");
        QCOMPARE(log.containing("996 refusals from further addresses were not logged"), std::size_t(1));
        QCOMPARE(log.containing("refusing 10.9.9.9"), std::size_t(1));  // the sweep made room
    }

    // Listener, routes and the hashing pool's answers write from their own threads: no count is lost.
    void writersOnSeveralThreadsLoseNoCount() {
        Lines log;
        std::atomic<bool> late{false};
        ThrottledLog refusals(1min, 16,
                              [&late] { return std::chrono::steady_clock::time_point{} + (late ? 2min : 0min); });
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t)
            writers.emplace_back([&refusals] {
                for (int i = 0; i < 1000; ++i) refusals.write("10.2.0.1", "too many", "refusing 10.2.0.1");
            });
        for (auto& writer : writers) writer.join();
        late = true;
        refusals.write("10.2.0.1", "too many", "refusing 10.2.0.1");
        QCOMPARE(log.containing("refusing 10.2.0.1"), std::size_t(2));
        QCOMPARE(log.containing("(3999 more like it"), std::size_t(1));
    }

    void logLinesAreCutAtOneKiB() {
        Lines log;
        logInfo(std::string(3000, 'x'));
        logError(std::string(2000, 'e'));
        logInfo("two\nlines");
        for (const auto& line : log.lines) QVERIFY2(line.size() <= maxLogLineBytes, line.substr(0, 80).c_str());
        QVERIFY(log.lines[0].ends_with(" [cut]"));
        QCOMPARE(log.lines[2], std::string("velmorant-cloud: two lines"));
        // Not inside a character: the cut at byte 21 would split the é at 20.
        QCOMPARE(cutText(std::string(20, 'a') + "\xC3\xA9" + std::string(10, 'b'), 27),
                 std::string(20, 'a') + " [cut]");
    }
};

QTEST_GUILESS_MAIN(CloudThrottledLogTest)
#include "cloud_throttled_log_test.moc"
