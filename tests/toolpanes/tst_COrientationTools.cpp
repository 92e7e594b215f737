// The orientation panel in the main window, opened by the tool bar and clicked: its size and
// place, four clockwise turns back at angle 0, the pixels of each button on the selected view,
// the button shown pressed only while it runs, a turn repeated over a 2 x 2 image layout, the
// mirror turning the magnifier off and the flip leaving it on.

// Qt
#include <QtTest>

// std
#include <memory>

// Orvane
#include "app/COstrevanApp.h"
#include "platform/CxImage.h"
#include "res/resource.h"
#include "study/CSeriesInfo.h"
#include "study/DicomCodecs.h"
#include "tests/viewer/MouseInput.h"
#include "tests/viewer/ShownStudy.h"
#include "tests/viewer/ShownStudyTest.h"
#include "toolpanes/COrientationTools.h"
#include "toolpanes/CToolView.h"
#include "state/ToolState.h"
#include "viewer/CMyFrameWnd.h"
#include "viewer/CVantrelView.h"

using namespace Fixtures;

namespace {

using MouseInput::Click;

// Seven columns by four rows, so a quarter turn changes the picture's size and a mirror or flip
// changes its pixels; no turn or flip can leave the picture as it was.
ImageRecipe Asymmetric()
{
    ImageRecipe recipe = Preset(ImagePreset::Grey8);
    recipe.columns = 7;
    recipe.rows = 4;
    recipe.sopInstanceUid.clear();
    return recipe;
}

// Gives a null QImage when the view has no display image, so a comparison against a view that
// shows nothing fails instead of dereferencing null.
QImage Shown(const CVantrelView* view)
{
    return view->m_pDisplayImage ? view->m_pDisplayImage->GetQImage() : QImage();
}

} // namespace

class tst_COrientationTools : public ShownStudyTest
{
    Q_OBJECT
private slots:
    void opensBesideItsButton_data();
    void opensBesideItsButton();
    void buttonsTurnAndFlipTheSelectedView_data();
    void buttonsTurnAndFlipTheSelectedView();
    void fourTurnsGiveAngleZero();
    void turnsEveryPaneOfAnImageLayout();
    void mirrorEndsTheMagnifier_data();
    void mirrorEndsTheMagnifier();
    void moveOverAViewHidesIt();

private:
    // Presses the tool bar's orientation button and returns the popup it made; qobject_cast yields
    // null when there is no popup or it is of another type, which each caller checks with QVERIFY.
    COrientationTools* Open(ShownStudy& shown)
    {
        Click(&shown.ToolBar()->m_btnOrientation);
        return qobject_cast<COrientationTools*>(shown.ToolBar()->m_pOrientationPopup.data());
    }
};

void tst_COrientationTools::opensBesideItsButton_data()
{
    QTest::addColumn<QRect>("monitor");
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("above");
    // Each row pairs a monitor with the panel's expected square side and how far it sits above its
    // button; the smaller monitor gives a smaller panel and a smaller rise.
    QTest::newRow("1280 x 1024") << QRect(0, 0, 1280, 1024) << 84 << 92;
    QTest::newRow("800 x 600") << QRect(0, 0, 800, 600) << 63 << 66;
}

void tst_COrientationTools::opensBesideItsButton()
{
    QFETCH(QRect, monitor);
    QFETCH(int, side);
    QFETCH(int, above);
    ShownStudy shown(m_dir.path(), monitor);
    QVERIFY(shown.Study().AddImage(shown.Study().AddSeries("OT"), Asymmetric()));
    QVERIFY(shown.Show());
    COrientationTools* panel = Open(shown);
    QVERIFY(panel);
    QVERIFY(panel->isVisible());
    QCOMPARE(panel->size(), QSize(side, side));
    QCOMPARE(shown.ToolBar()->m_bOrientationPopupShown, 1);
    // One button width left of the button, `above` pixels higher, in the main window
    CImageButton& button = shown.ToolBar()->m_btnOrientation;
    // The button's top-left in the panel's parent coordinates, so the position check holds
    // whatever widgets lie between the button and the main window.
    const QPoint b = button.mapTo(panel->parentWidget(), QPoint(0, 0));
    // For example, a 40-pixel-wide button at (300, 900) with `above` 92 puts the panel at (260,
    // 808).
    QCOMPARE(panel->pos(), QPoint(b.x() - button.width(), b.y() - above));
    QCOMPARE(panel->parentWidget(), shown.ToolBar()->window());
    // The button again closes it
    Click(&shown.ToolBar()->m_btnOrientation);
    // QTRY_VERIFY runs the event loop until the popup pointer reads null, since the close may
    // complete only after the click returns.
    QTRY_VERIFY(!shown.ToolBar()->m_pOrientationPopup);
    QCOMPARE(shown.ToolBar()->m_bOrientationPopupShown, 0);
}

void tst_COrientationTools::buttonsTurnAndFlipTheSelectedView_data()
{
    QTest::addColumn<int>("index"); // button index: 0 anticlockwise, 1 clockwise, 2 mirror, 3 flip
    QTest::addColumn<int>("angle");
    // The angle is g_nRotationAngle after one press from 0: anticlockwise wraps to 270, not -90,
    // and a mirror or flip leaves it at 0.
    QTest::newRow("anticlockwise") << 0 << 270;
    QTest::newRow("clockwise") << 1 << 90;
    QTest::newRow("flip horizontal") << 2 << 0;
    QTest::newRow("flip vertical") << 3 << 0;
}

void tst_COrientationTools::buttonsTurnAndFlipTheSelectedView()
{
    QFETCH(int, index);
    QFETCH(int, angle);
    ShownStudy shown(m_dir.path());
    QVERIFY(shown.Study().AddImage(shown.Study().AddSeries("OT"), Asymmetric()));
    QVERIFY(shown.Show());
    COrientationTools* panel = Open(shown);
    QVERIFY(panel);
    const QImage before = Shown(shown.View());
    // Indexes the panel's buttons in the order given by the `index` column.
    CImageButton* button = panel->m_apButtons[size_t(index)];
    Click(button);
    QImage expected;
    switch (index) {
    case 0:
        // With Qt's y axis pointing down, rotate(-90) turns anticlockwise on screen and rotate(90)
        // clockwise.
        expected = before.transformed(QTransform().rotate(-90));
        break;
    case 1:
        expected = before.transformed(QTransform().rotate(90));
        break;
    case 2:
        // mirrored(true, false) swaps left and right; mirrored(false, true) swaps top and bottom.
        expected = before.mirrored(true, false);
        break;
    default:
        expected = before.mirrored(false, true);
        break;
    }
    // Exact pixel equality; after a turn the 7 x 4 picture must also have become 4 x 7.
    QCOMPARE(Shown(shown.View()), expected);
    QCOMPARE(g_nRotationAngle, angle);
    // Shown pressed only while the operation ran
    QCOMPARE(button->m_bChecked, FALSE);
    // A press leaves the panel open.
    QVERIFY(panel->isVisible());
}

void tst_COrientationTools::fourTurnsGiveAngleZero()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(shown.Study().AddImage(shown.Study().AddSeries("OT"), Asymmetric()));
    QVERIFY(shown.Show());
    COrientationTools* panel = Open(shown);
    QVERIFY(panel);
    const QImage before = Shown(shown.View());
    for (int i = 0; i < 4; ++i)
        Click(&panel->m_btnRotateClockwise);
    // Clockwise presses step 90, 180, 270 and then wrap to 0.
    QCOMPARE(g_nRotationAngle, 0);
    // Equal to a default ViewOrientation, so four turns leave no turn or flip behind.
    QCOMPARE(shown.View()->GetOrientation(), ViewOrientation());
    QCOMPARE(Shown(shown.View()), before);
    // From 0 an anticlockwise press wraps to 270.
    Click(&panel->m_btnRotateAntiClockwise);
    QCOMPARE(g_nRotationAngle, 270);
}

void tst_COrientationTools::turnsEveryPaneOfAnImageLayout()
{
    ShownStudy shown(m_dir.path());
    CSeriesInfo* series = shown.Study().AddSeries("CR");
    for (int i = 0; i < 4; ++i)
        QVERIFY(shown.Study().AddImage(series, Asymmetric()));
    QVERIFY(shown.Show(2));
    shown.Grid()->OnCommand(ID_FRAME_LAYOUT2X2);
    // Lets the 2 x 2 layout make and lay out its panes before they are counted and grabbed.
    QCoreApplication::processEvents();
    const std::vector<CVantrelView*> panes = shown.Grid()->GetPanes();
    QCOMPARE(panes.size(), std::size_t(4));
    std::vector<QImage> before;
    for (CVantrelView* pane : panes)
        before.push_back(Shown(pane));
    COrientationTools* panel = Open(shown);
    QVERIFY(panel);
    // A single press must turn all four panes, each compared with its own picture from before.
    Click(&panel->m_btnRotateClockwise);
    for (std::size_t i = 0; i < panes.size(); ++i)
        QCOMPARE(Shown(panes[i]), before[i].transformed(QTransform().rotate(90)));
}

void tst_COrientationTools::mirrorEndsTheMagnifier_data()
{
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<BYTE>("magnifier");
    // Only the horizontal mirror turns the magnifier off; the vertical flip leaves it on.
    QTest::newRow("flip horizontal") << true << BYTE(0);
    QTest::newRow("flip vertical") << false << BYTE(1);
}

void tst_COrientationTools::mirrorEndsTheMagnifier()
{
    QFETCH(bool, mirror);
    QFETCH(BYTE, magnifier);
    ShownStudy shown(m_dir.path());
    QVERIFY(shown.Study().AddImage(shown.Study().AddSeries("OT"), Asymmetric()));
    QVERIFY(shown.Show());
    COrientationTools* panel = Open(shown);
    QVERIFY(panel);
    // Turns the magnifier on first, so the flip's effect on it can be seen.
    Click(&shown.ToolBar()->m_btnMagnify);
    QCOMPARE(g_bMagnifierMode, BYTE(1));
    // The tool bar hid the panel on that press; its button shows it again
    Click(&shown.ToolBar()->m_btnOrientation);
    QVERIFY(panel->isVisible());
    Click(mirror ? &panel->m_btnFlipHorizontal : &panel->m_btnFlipVertical);
    QCOMPARE(g_bMagnifierMode, magnifier);
    // The tool state is shown on the bar: window/level back when the magnifier went
    QCOMPARE(shown.ToolBar()->m_btnMagnify.m_bChecked, magnifier ? TRUE : FALSE);
    // Window/level mode is the opposite of the magnifier: 1 once the mirror has turned the
    // magnifier off, 0 while it stays on.
    QCOMPARE(g_bWindowLevelMode, magnifier ? 0 : 1);
}

void tst_COrientationTools::moveOverAViewHidesIt()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(shown.Study().AddImage(shown.Study().AddSeries("OT"), Asymmetric()));
    QVERIFY(shown.Show());
    COrientationTools* panel = Open(shown);
    QVERIFY(panel && panel->isVisible());
    CVantrelView* view = shown.View();
    const QPointF at(10, 10);
    // A move with no button held, sent synchronously, so the panel's state can be checked straight
    // after.
    QMouseEvent move(QEvent::MouseMove, at, view->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QVERIFY(!panel->isVisible());
    QCOMPARE(shown.ToolBar()->m_bOrientationPopupShown, 0);
    // Hidden, not deleted: its button shows the same panel
    Click(&shown.ToolBar()->m_btnOrientation);
    // The same pointer shows the panel was only hidden and is reused, not made anew.
    QCOMPARE(shown.ToolBar()->m_pOrientationPopup.data(), panel);
    QVERIFY(panel->isVisible());
}

// Builds the application object and runs every private slot of the class as a test.
QTEST_MAIN(tst_COrientationTools)
#include "tst_COrientationTools.moc"
