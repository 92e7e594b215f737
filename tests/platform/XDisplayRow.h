#pragma once
// A row of a test run on a real X server: the test starts Xvfb (and, where asked, openbox),
// runs its current row again in a child process of its own program on that display, and reads
// the child's report; the row, run there under the xcb platform, drives the server's own pointer
// and keys with xdotool. Every wait is bounded.

// Qt
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// std
#include <cstdio>

namespace XDisplayRow {

/// Runs xdotool on the display of this process with `args`; its output in `out`. Bounded.
inline bool XDoTool(const QStringList& args, QByteArray* out = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), args);
    if (!tool.waitForFinished(10000)) {
        tool.kill();
        tool.waitForFinished(1000);
        return false;
    }
    if (out)
        *out = tool.readAllStandardOutput().trimmed();
    return tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

/// How a row ran on its display.
struct Outcome
{
    enum Kind { Passed, Missing, Failed } kind = Failed;
    QString strWhy;     ///< the programs missing, or why the row failed
    QByteArray output;  ///< the child's report, whole, when it failed
};

/// Runs the current row of the test class `testClass` on a display of its own: Xvfb, and
/// openbox with its focusNew setting unless `focusNew` is empty. The child must pass the row
/// (a skip there is a failure here) within `msRow`.
inline Outcome Run(const char* testClass, const QString& focusNew, int msRow)
{
    Outcome outcome;
    QStringList needed = {QStringLiteral("Xvfb"), QStringLiteral("xdotool")};
    if (!focusNew.isEmpty())
        needed << QStringLiteral("openbox");
    QStringList missing;
    for (const QString& program : needed)
        if (QStandardPaths::findExecutable(program).isEmpty())
            missing << program;
    if (!missing.isEmpty()) {
        outcome.kind = Outcome::Missing;
        outcome.strWhy = missing.join(QStringLiteral(", ")) + QStringLiteral(" missing");
        return outcome;
    }

    QProcess server;
    QProcess manager;
    const auto stop = qScopeGuard([&] {
        // Ended as asked, so that Xvfb takes its display's lock and socket with it
        for (QProcess* process : {&manager, &server}) {
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    });
    // A display of its own: Xvfb writes the number it took
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp")});
    if (!server.waitForStarted(10000)) {
        outcome.strWhy = QStringLiteral("Xvfb did not start");
        return outcome;
    }
    QDeadlineTimer deadline(10000);
    while (!server.canReadLine() && !deadline.hasExpired())
        server.waitForReadyRead(int(deadline.remainingTime()));
    if (!server.canReadLine()) {
        outcome.strWhy = QStringLiteral("Xvfb gave no display");
        return outcome;
    }
    const QString display = QStringLiteral(":") + QString::fromLatin1(server.readLine().trimmed());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));

    QTemporaryDir config;
    if (!focusNew.isEmpty()) {
        QFile rc(config.filePath(QStringLiteral("rc.xml")));
        if (!rc.open(QIODevice::WriteOnly)) {
            outcome.strWhy = QStringLiteral("no openbox configuration");
            return outcome;
        }
        rc.write(QStringLiteral("<openbox_config xmlns=\"http://openbox.org/3.4/rc\"><focus><focusNew>%1"
                                "</focusNew></focus></openbox_config>\n")
                     .arg(focusNew)
                     .toUtf8());
        rc.close();
        manager.setProcessEnvironment(environment);
        manager.setProcessChannelMode(QProcess::MergedChannels);
        manager.start(QStringLiteral("openbox"), {QStringLiteral("--config-file"), rc.fileName()});
        if (!manager.waitForStarted(10000)) {
            outcome.strWhy = QStringLiteral("openbox did not start");
            return outcome;
        }
        // It manages the display once it answers for its desktops
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.setProcessChannelMode(QProcess::MergedChannels);
        QDeadlineTimer managed(30000);
        bool running = false;
        QByteArray said;
        while (!running && !managed.hasExpired()) {
            probe.start(QStringLiteral("xdotool"), {QStringLiteral("get_num_desktops")});
            running = probe.waitForFinished(5000) && probe.exitCode() == 0;
            said = probe.readAll();
            if (!running)
                QThread::msleep(50);
        }
        if (!running) {
            outcome.strWhy = QStringLiteral("openbox does not manage %1 (state %2): %3 / %4")
                                 .arg(display)
                                 .arg(int(manager.state()))
                                 .arg(QString::fromLocal8Bit(manager.readAll()), QString::fromLocal8Bit(said));
            return outcome;
        }
    }

    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("%1:%2").arg(QString::fromLatin1(QTest::currentTestFunction()),
                                             QString::fromLatin1(QTest::currentDataTag()))});
    if (!child.waitForStarted(10000)) {
        outcome.strWhy = QStringLiteral("the row's process did not start");
        return outcome;
    }
    const bool ended = child.waitForFinished(msRow);
    if (!ended)
        child.kill();
    const QByteArray output = child.readAll();
    // The row ran there and passed (not skipped)
    const QByteArray passed = QByteArray("PASS   : ") + testClass + "::" + QTest::currentTestFunction() + '('
        + QTest::currentDataTag() + ')';
    if (!ended || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !output.contains(passed)) {
        outcome.strWhy = ended ? QStringLiteral("the row failed on the X display (its report above)")
                               : QStringLiteral("the row did not end within %1 s").arg(msRow / 1000);
        outcome.output = output;
        return outcome;
    }
    outcome.kind = Outcome::Passed;
    return outcome;
}

} // namespace XDisplayRow

/// Runs the current row on an X display of its own (see XDisplayRow::Run) and ends the row
/// here with the child's verdict: skipped where a program is missing, its report printed whole
/// where it failed.
#define RUN_ROW_ON_AN_X_DISPLAY(testClass, focusNew, msRow)                                     \
    do {                                                                                         \
        const XDisplayRow::Outcome outcome_ = XDisplayRow::Run(testClass, focusNew, msRow);      \
        if (outcome_.kind == XDisplayRow::Outcome::Missing)                                      \
            QSKIP(qPrintable(outcome_.strWhy));                                                  \
        if (outcome_.kind == XDisplayRow::Outcome::Failed) {                                     \
            std::fputs(outcome_.output.constData(), stderr);                                     \
            QFAIL(qPrintable(outcome_.strWhy));                                                  \
        }                                                                                        \
        return;                                                                                  \
    } while (false)
