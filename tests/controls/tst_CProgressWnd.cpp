// Qt
#include <QDeadlineTimer>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

// std
#include <cstdio>

// Orvane
#include "controls/CProgressWnd.h"
#include "tests/controls/ProgressWindowShot.h"
#include "tests/platform/XDisplayRow.h"
#include "platform/MonitorProvider.h"
#include "platform/Profile.h"

namespace {

void ClearSettings()
{
    QSettings(QSettings::IniFormat, QSettings::UserScope, "NORDAXIS", "Orvane").remove("Settings");
}

using XDisplayRow::XDoTool;

// A widget that notes the input reaching it, in its own event(): where a view acts on a press
// also while its window is disabled
class InputNotes : public QWidget
{
public:
    explicit InputNotes(QWidget* parent)
        : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
    }
    QStringList seen;

protected:
    bool event(QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Enter:
            seen << QStringLiteral("enter");
            break;
        case QEvent::MouseButtonPress:
            seen << QStringLiteral("press");
            break;
        case QEvent::MouseButtonRelease:
            seen << QStringLiteral("release");
            break;
        case QEvent::KeyPress:
            seen << QStringLiteral("key press");
            break;
        case QEvent::KeyRelease:
            seen << QStringLiteral("key release");
            break;
        default:
            break;
        }
        return QWidget::event(event);
    }
};

} // namespace

class tst_CProgressWnd : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void choosesPosition_data();
    void choosesPosition();
    void placesWindowFromProfile_data();
    void placesWindowFromProfile();
    void stepsAndClampsPositions();
    void doesNothingWithoutWindow();
    void disablesOnlyTheMainWindow();
    void deletingReenablesAfterWindowWentFirst();
    void savesPositionWhenEndingWithItsWindow();
    void showsTextOfAnyLength();
    void paintsBeforeTheCallerReturns_data();
    void paintsBeforeTheCallerReturns();
    void takesNoInputWhileWaitingToBeShown_data();
    void takesNoInputWhileWaitingToBeShown();

private:
    QWidget* m_pMain = nullptr;
    MonitorRectProvider m_oldProvider;
};

void tst_CProgressWnd::init()
{
    ClearSettings();
    m_oldProvider = SetMonitorRectProvider([] { return QRect(0, 0, 1280, 1024); });
    m_pMain = new QWidget;
    m_pMain->resize(1280, 1024);
    m_pMain->show();
}

void tst_CProgressWnd::cleanup()
{
    delete m_pMain;
    m_pMain = nullptr;
    SetMonitorRectProvider(std::move(m_oldProvider));
    ClearSettings();
}

void tst_CProgressWnd::choosesPosition_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QRect>("screen");
    const QRect first(0, 0, 1280, 1024);
    const QPoint centre((1280 - 300) / 2, (1024 - 80) / 2);
    QTest::newRow("remembered") << 100 << 200 << QPoint(100, 200) << first;
    QTest::newRow("origin") << 0 << 0 << QPoint(0, 0) << first;
    QTest::newRow("last pixel") << 1279 << 1023 << QPoint(1279, 1023) << first;
    QTest::newRow("none stored") << -1 << -1 << centre << first;
    QTest::newRow("x negative") << -5 << 10 << centre << first;
    QTest::newRow("y negative") << 10 << -5 << centre << first;
    QTest::newRow("x off the screen") << 1280 << 10 << centre << first;
    QTest::newRow("y off the screen") << 10 << 1024 << centre << first;
    // Centred on the screen itself, wherever its origin lies
    QTest::newRow("screen right of the first") << -1 << -1 << QPoint(1280 + (1024 - 300) / 2, 100 + (768 - 80) / 2)
                                               << QRect(1280, 100, 1024, 768);
    QTest::newRow("screen left of the first") << -1 << -1 << QPoint(-1600 + (1600 - 300) / 2, -200 + (1200 - 80) / 2)
                                              << QRect(-1600, -200, 1600, 1200);
}

void tst_CProgressWnd::choosesPosition()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(QPoint, at);
    QFETCH(QRect, screen);
    QCOMPARE(ProgressWindowPosition(x, y, QSize(300, 80), screen), at);
}

void tst_CProgressWnd::placesWindowFromProfile_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("centred");
    QTest::newRow("on the screen") << true << 120 << 340 << false;
    QTest::newRow("off the screen") << true << 5000 << 340 << true;
    QTest::newRow("negative") << true << -20 << 340 << true;
    QTest::newRow("nothing stored") << false << 0 << 0 << true;
}

void tst_CProgressWnd::placesWindowFromProfile()
{
    QFETCH(bool, stored);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, centred);
    if (stored) {
        Profile::WriteProfileInt("Settings", "X", x);
        Profile::WriteProfileInt("Settings", "Y", y);
    }
    CProgressWnd progress;
    QVERIFY(progress.OpenModal("Perlisk Orvane", FALSE, m_pMain));
    QWidget* window = progress.GetSafeHwnd();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QString("Perlisk Orvane"));
    QVERIFY(window->windowFlags() & Qt::WindowStaysOnTopHint);
    const QPoint expected = centred ? ProgressWindowPosition(-1, -1, window->size(), QRect(0, 0, 1280, 1024)) : QPoint(x, y);
    QCOMPARE(window->pos(), expected);
    progress.DestroyWindow();
}

void tst_CProgressWnd::stepsAndClampsPositions()
{
    CProgressWnd progress;
    QVERIFY(progress.OpenModal("Perlisk Orvane", FALSE, m_pMain));
    progress.SetText("Loading Images. Please Wait...........");
    progress.SetRange(0, 100, 50);
    QCOMPARE(progress.StepIt(), 0);
    QCOMPARE(progress.m_wndProgress->value(), 50);
    QCOMPARE(progress.StepIt(), 50);
    QCOMPARE(progress.m_wndProgress->value(), 100);
    QCOMPARE(progress.StepIt(), 100);
    QCOMPARE(progress.m_wndProgress->value(), 100); // held at the top of the range
    QCOMPARE(progress.m_nPos, 100);
    QCOMPARE(progress.SetPos(-30), 100);
    QCOMPARE(progress.m_wndProgress->value(), 0);
    QCOMPARE(progress.SetPos(70), 0);
    QCOMPARE(progress.SetPos(1000), 70);
    QCOMPARE(progress.m_nPos, 100);
    // A hidden window shows again when the bar moves
    progress.GetSafeHwnd()->hide();
    progress.SetPos(10);
    QVERIFY(progress.GetSafeHwnd()->isVisible());
}

void tst_CProgressWnd::doesNothingWithoutWindow()
{
    CProgressWnd progress;
    progress.SetText("%d", 5);
    progress.SetRange(0, 10, 5);
    QCOMPARE(progress.m_nStep, 1);
    QCOMPARE(progress.SetPos(7), 0);
    QCOMPARE(progress.StepIt(), 0);
    QCOMPARE(progress.GetSafeHwnd(), nullptr);
    QVERIFY(m_pMain->isEnabled());
}

void tst_CProgressWnd::disablesOnlyTheMainWindow()
{
    CProgressWnd progress;
    QVERIFY(progress.OpenModal("Perlisk Orvane", TRUE, m_pMain));
    QVERIFY(progress.m_bModal);
    QCOMPARE(progress.m_pWndDisabled.data(), static_cast<QWidget*>(m_pMain));
    QVERIFY(!m_pMain->isEnabled());
    QVERIFY(progress.GetSafeHwnd()->isEnabled());
    QCOMPARE(progress.GetSafeHwnd()->parentWidget(), static_cast<QWidget*>(m_pMain));

    progress.DestroyWindow();
    QVERIFY(m_pMain->isEnabled());
    QVERIFY(!progress.m_bModal);
    QCOMPARE(progress.GetSafeHwnd(), nullptr);
    // Destroyed first: nothing saved
    QCOMPARE(Profile::GetProfileInt("Settings", "X", -1), -1);
}

void tst_CProgressWnd::deletingReenablesAfterWindowWentFirst()
{
    auto* progress = new CProgressWnd;
    QVERIFY(progress->OpenModal("Perlisk Orvane", FALSE, m_pMain));
    delete progress->GetSafeHwnd(); // the window goes another way
    QVERIFY(!m_pMain->isEnabled());
    delete progress;
    QVERIFY(m_pMain->isEnabled());
    QCOMPARE(Profile::GetProfileInt("Settings", "X", -1), -1);
}

void tst_CProgressWnd::savesPositionWhenEndingWithItsWindow()
{
    auto* progress = new CProgressWnd;
    QVERIFY(progress->OpenModal("Perlisk Orvane", FALSE, m_pMain));
    progress->GetSafeHwnd()->move(50, 60);
    delete progress;
    QVERIFY(m_pMain->isEnabled());
    QCOMPARE(Profile::GetProfileInt("Settings", "X", -1), 50);
    QCOMPARE(Profile::GetProfileInt("Settings", "Y", -1), 60);
}

void tst_CProgressWnd::showsTextOfAnyLength()
{
    CProgressWnd progress;
    QVERIFY(progress.OpenModal("Perlisk Orvane", FALSE, m_pMain));
    const QByteArray longText(2000, 'x');
    progress.SetText("%s", longText.constData());
    QCOMPARE(progress.GetText().size(), 2000);
    progress.SetText("Loading %d of %d", 3, 12);
    QCOMPARE(progress.GetText(), QString("Loading 3 of 12"));
    // One line tall, the bar below it, inside the window
    const QRect text = progress.m_wndText->geometry();
    const QRect bar = progress.m_wndProgress->geometry();
    QCOMPARE(text.topLeft(), QPoint(10, 10));
    QCOMPARE(text.width(), 300);
    QCOMPARE(bar.left(), 10);
    QVERIFY(bar.top() > text.bottom() + 10);
    QVERIFY(progress.GetSafeHwnd()->rect().contains(bar));
    QCOMPARE(progress.GetSafeHwnd()->width(), 320);
}

void tst_CProgressWnd::paintsBeforeTheCallerReturns_data()
{
    QTest::addColumn<int>("upper");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("steps");
    // The study load's halves; and steps that each move the bar by less than the style's
    // chunk, which the bar alone paints only once several have gathered
    QTest::newRow("halves") << 100 << 50 << 2;
    QTest::newRow("two small steps") << 100 << 1 << 2;
    QTest::newRow("small steps of a long load") << 1000 << 15 << 3;
}

void tst_CProgressWnd::paintsBeforeTheCallerReturns()
{
    QFETCH(int, upper);
    QFETCH(int, step);
    QFETCH(int, steps);
    // As the Study List uses it, with its load keeping the event loop busy from the first call
    // to the last: the screen shows the text and the bar after each call, and the bar grows
    // by each step
    QVERIFY(QTest::qWaitForWindowExposed(m_pMain));
    CProgressWnd progress;
    QVERIFY(progress.OpenModal("Perlisk Orvane", FALSE, m_pMain));
    progress.SetText("%s", "Loading Images. Please Wait...........");
    progress.SetRange(0, upper, step);
    const int width = progress.m_wndProgress->width();
    double previous = -1.0;
    for (int k = 0; k <= steps; ++k) {
        if (k > 0)
            progress.StepIt();
        const ProgressWindowShot shot = ShootProgressWindow(progress);
        const double filled = shot.dFilled * width;
        const double expected = double(k) * step / upper * width;
        const QString which = QStringLiteral("step %1: %2 px filled, %3 expected").arg(k).arg(filled).arg(expected);
        QVERIFY2(shot.bPainted, qPrintable(which));
        QVERIFY2(shot.nTextInk > 0, qPrintable(which));
        QCOMPARE(shot.nStrayInk, 0);
        QVERIFY2(filled > previous, qPrintable(which));
        QVERIFY2(qAbs(filled - expected) < 2.0, qPrintable(which));
        previous = filled;
    }
    QCOMPARE(progress.GetSafeHwnd()->cursor().shape(), Qt::BusyCursor);
}

void tst_CProgressWnd::takesNoInputWhileWaitingToBeShown_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("beside"); // on a window beside the main window, left enabled
    QTest::newRow("click on the viewer behind it") << "click" << false;
    QTest::newRow("click on a window beside it") << "click" << true;
    QTest::newRow("keys to the window that has the keyboard") << "key" << true;
}

// The user clicks or types while a load holds the event loop; the load then shows its progress
// window, which waits until the window system has shown it: that wait takes none of the input,
// which reaches its window only once the load has given the event loop back. On the X server's
// own pointer and keys, in a child process on a display of its own; skipped where Xvfb or
// xdotool is missing.
void tst_CProgressWnd::takesNoInputWhileWaitingToBeShown()
{
    QFETCH(QString, input);
    QFETCH(bool, beside);
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        RUN_ROW_ON_AN_X_DISPLAY("tst_CProgressWnd", QString(), 60000);
    }
    // A viewer in the main window, and a window beside it as the Study List is, clear of the
    // middle of the screen where the progress window comes up
    auto* viewer = new InputNotes(m_pMain);
    viewer->setGeometry(0, 0, 400, 300);
    viewer->show();
    QWidget list;
    list.setGeometry(900, 40, 300, 200);
    auto* listNotes = new InputNotes(&list);
    listNotes->setGeometry(list.rect());
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pMain, 10000));
    QVERIFY(QTest::qWaitForWindowExposed(&list, 10000));
    InputNotes* target = beside ? listNotes : viewer;
    const bool click = input == QLatin1String("click");
    if (click) {
        const QPoint at = target->mapToGlobal(target->rect().center());
        QVERIFY(XDoTool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}));
        QTRY_VERIFY_WITH_TIMEOUT(target->seen.contains(QStringLiteral("enter")), 5000);
    } else {
        list.activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &list, 5000);
        listNotes->setFocus();
        QVERIFY(listNotes->hasFocus());
    }
    target->seen.clear();

    // The load: the input comes first, so the X server sends it before the progress window's
    // exposure, which the window's wait takes; then the window is opened and set
    QVERIFY(click ? XDoTool({QStringLiteral("click"), QStringLiteral("1")}) : XDoTool({QStringLiteral("key"), QStringLiteral("x")}));
    CProgressWnd progress;
    QVERIFY(progress.OpenModal("Perlisk Orvane", FALSE, m_pMain));
    progress.SetText("%s", "Loading Images. Please Wait...........");
    progress.SetRange(0, 100, 50);
    QVERIFY2(target->seen.isEmpty(), qPrintable(QStringLiteral("taken during the load: ") + target->seen.join(QStringLiteral(", "))));

    // The input was there all along: it arrives once the load has ended
    progress.DestroyWindow();
    const QStringList arrived = click ? QStringList{QStringLiteral("press"), QStringLiteral("release")}
                                      : QStringList{QStringLiteral("key press"), QStringLiteral("key release")};
    QTRY_COMPARE_WITH_TIMEOUT(target->seen, arrived, 5000);
}

QTEST_MAIN(tst_CProgressWnd)
#include "tst_CProgressWnd.moc"
