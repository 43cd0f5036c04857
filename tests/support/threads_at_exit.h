#pragma once
// A test program's end with no thread but its main one. The leak checker runs once main returns,
// while every other thread of the process is held still: a thread that is still running, or just
// ending, then can crash the checker's tracer and fail a run whose cases all passed. So a program
// that shows windows, runs the service or hands work to worker threads checks, once its
// application has ended and the program's exit handlers have run, that every such thread was stopped.

#include <QStringList>
#include <QTest>

namespace velmorant::testing {

// The names of this process's threads other than the calling one (as the system lists them).
QStringList otherThreads();

// Registers, for the program's exit, a check that no thread but the calling one is left within a few
// seconds; when one is, it reports the threads still alive and ends the program with a failure.
// Registered as main starts, it runs after the exit handlers registered while the program ran (Qt's
// own, which end its bus thread) and before the leak checker, which was registered before main.
void checkNoOtherThreadsAtExit();

}  // namespace velmorant::testing

// QTEST_MAIN, with the check above once the test object and the application have ended.
#define VELMORANT_TEST_MAIN_WITHOUT_THREADS(TestObject)                    \
    int main(int argc, char* argv[]) {                                     \
        velmorant::testing::checkNoOtherThreadsAtExit();                   \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        QTEST_MAIN_SETUP()                                                 \
        TestObject tc;                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                         \
        return QTest::qExec(&tc, argc, argv);                              \
    }
