/*
 * Runs the current gtest test a second time, in a child copy of this executable, against an Xvfb
 * server started here with openbox on it when asked. The parent checks that the tools are
 * installed and starts Xvfb, which picks a free display and writes its number. When a window
 * manager is wanted, the parent then polls xprop until openbox has announced itself. Last, it
 * starts the child with DISPLAY and the marker variable set and a gtest filter naming only this
 * test. Every helper gets a parent-death signal so none outlives this process. Child, manager and
 * server are stopped in that order before the child's result is judged.
 */
#include "tests/suite/common/XServerRig.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <cstdlib>
#include <sys/prctl.h>

namespace {

// The parent adds this to the child's environment only, with the display as its value;
// OnOwnXServer only checks that it is present.
constexpr char kDisplayVariable[] = "OVIS_TEST_X_DISPLAY";
// Bounds both Xvfb's report of its display and openbox's start; openbox is polled every 50 ms, so
// at most 400 polls.
constexpr int kStartBoundMs = 20000;
constexpr int kChildBoundMs = 120000;

// A helper that ends with this process, even when it is killed.
void EndsWithThisProcess(QProcess& process) {
    // The modifier runs in the forked child before exec, so the kernel sends the helper SIGTERM
    // when this process dies, even when it is killed outright.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// Ends a started helper and waits for it.
void Stop(QProcess& process) {
    // Also covers a QProcess that was never started, such as the manager when no window manager is
    // asked for.
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    // SIGTERM first, with 5 s to end; only then SIGKILL, again waited on for up to 5 s.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

// True once a window manager has announced itself on the display.
bool WindowManagerRunning(const QString& display) {
    QProcess xprop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    xprop.setProcessEnvironment(environment);
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    // xprop prints a "window id" only when the root window holds the property; a timeout or a
    // failed start counts as not running.
    return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
}

}  // namespace

bool OnOwnXServer() { return std::getenv(kDisplayVariable) != nullptr; }

void RunCurrentTestOnOwnXServer(bool windowManager) {
    SCOPED_TRACE(windowManager ? "openbox" : "no window manager");
    QStringList missing;
    // All three are checked even without a window manager, so a missing openbox skips both
    // variants.
    for (const char* program : {"Xvfb", "openbox", "xprop"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty()) missing.append(program);
    if (!missing.isEmpty()) {
        // CI installs them (scripts/setup): there a missing one is a fault.
        if (std::getenv("CI") != nullptr) FAIL() << "not installed: " << missing.join(' ').toStdString();
        GTEST_SKIP() << "not installed: " << missing.join(' ').toStdString();
    }

    // The server writes the display number it found free on its output.
    QProcess server;
    EndsWithThisProcess(server);
    // With -displayfd 1, Xvfb chooses a free display itself and writes its number to file
    // descriptor 1, its standard output.
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                          QStringLiteral("1280x1024x24")});
    QByteArray number;
    while (!number.endsWith('\n') && server.waitForReadyRead(kStartBoundMs)) number += server.readAllStandardOutput();
    ASSERT_TRUE(number.endsWith('\n')) << "Xvfb gave no display: " << server.readAllStandardError().toStdString();
    // For example, the output "99\n" gives the display ":99".
    const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    QProcess manager;
    EndsWithThisProcess(manager);
    if (windowManager) {
        manager.setProcessEnvironment(environment);
        manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        int waited = 0;
        while (!WindowManagerRunning(display) && waited < kStartBoundMs) {
            QThread::msleep(50);
            waited += 50;
        }
        // Asked once more after the loop, so a manager that came up at the last poll still passes.
        if (!WindowManagerRunning(display)) {
            Stop(manager);
            Stop(server);
            FAIL() << "openbox did not start: " << manager.readAllStandardError().toStdString();
        }
    }

    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // Only the child's environment gets the marker, so only the child runs the test body itself
    // rather than this rig.
    environment.insert(QString::fromLatin1(kDisplayVariable), display);
    QProcess child;
    EndsWithThisProcess(child);
    child.setProcessEnvironment(environment);
    // Merged so the one output carries both streams into the failure messages below.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter runs exactly this test in the child, by suite and test name.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromLatin1(test->test_suite_name()),
                                                            QString::fromLatin1(test->name()))});
    const bool finished = child.waitForFinished(kChildBoundMs);
    // On a timeout this is whatever the child had written so far.
    const QByteArray output = child.readAll();
    // All three helpers are stopped before any assertion, because ASSERT_TRUE returns from the
    // function at once.
    Stop(child);
    Stop(manager);
    Stop(server);
    ASSERT_TRUE(finished) << "the child did not end:\n" << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // A child that skipped or ran nothing would exit 0 as well.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}
