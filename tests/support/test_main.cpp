// main() of every Qt test binary: an offscreen QApplication and isolated per-user folders.
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// Qt's QVERIFY, QCOMPARE and QTRY_* report to QTest's own result, which gtest never sees: a
// failed one only returns from the test, which then passes. A test during which that result
// turns to failed is named here, and the run ends as failed. (The result cannot be reset, so
// in one run only the first such test is seen; CTest runs each test on its own.)
class QtChecks : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo &) override { m_failedBefore = QTest::currentTestFailed(); }
    void OnTestEnd(const testing::TestInfo &test) override
    {
        if (m_failedBefore || !QTest::currentTestFailed())
            return;
        std::fprintf(stderr, "[  FAILED  ] %s.%s: a Qt check (QVERIFY, QCOMPARE, QTRY_*) failed; "
                             "see its message above\n", test.test_suite_name(), test.name());
        failed = true;
    }
    bool failed = false;

private:
    bool m_failedBefore = false;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Per-user settings and desktop data go to a folder of this run, never the user's own.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quillmark");
    QApplication::setOrganizationName("Quillmark");
    QApplication::setQuitOnLastWindowClosed(false);
    auto *checks = new QtChecks;  // owned by gtest's listener list
    testing::UnitTest::GetInstance()->listeners().Append(checks);
    const int result = RUN_ALL_TESTS();
    return result != 0 || checks->failed ? 1 : 0;
}
