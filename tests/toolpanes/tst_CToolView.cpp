// The tool bar in the main window: its first update, the buttons' places on each monitor, the
// tool state after sequences of clicks with the buttons it checks, the guards, the press
// filter, the hooks, Reset, Study List and Exit, and what the panes show after a tool change.

// Qt
#include <QDeadlineTimer>
#include <QLabel>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

// std
#include <cstdio>
#include <memory>

// Orvane
#include "annotation/CShapeLine.h"
#include "app/COstrevanApp.h"
#include "app/PaneSizes.h"
#include "controls/CIconButton.h"
#include "platform/CxImage.h"
#include "res/resource.h"
#include "study/CSeriesInfo.h"
#include "study/CStudyList.h"
#include "study/DicomCodecs.h"
#include "tests/viewer/MouseInput.h"
#include "tests/app/FrameUnderTest.h"
#include "tests/platform/XDisplayRow.h"
#include "tests/viewer/OnScreen.h"
#include "tests/viewer/ShownStudy.h"
#include "toolpanes/CToolView.h"
#include "toolpanes/ToolBarGeometry.h"
#include "state/ToolState.h"
#include "viewer/CMyFrameWnd.h"
#include "viewer/CShapeTextEdit.h"
#include "viewer/CVantrelDoc.h"
#include "viewer/CVantrelView.h"

using namespace Fixtures;

Q_DECLARE_METATYPE(Fixtures::ImagePreset)

namespace {

using MouseInput::Click;

// Expected tooltip of each tool button; the first update test compares entry i with the tooltip of
// GetToolButton(i), so the list must stay in the order of the button indices from 0 to
// TB_TOOL_BUTTONS - 1, while Exit is checked on its own.
const QStringList kTooltips = {"Reset", "Magnify", "Zoom", "Pan", "Invert", "Orientation Tools", "Probe",
                               "Window Width/Level", "Linear Measurement", "Line Angle", "Line/Text", "Ellipse",
                               "EraseTools", "Study List", "Layout", "Cine"};

// Maps the names used in the data rows to button indices; QMap::value gives 0 for a name not in
// the map, so a misspelt name in a row clicks the button with index 0 instead of failing at once.
const QMap<QString, int> kIndex = {{"reset", TB_RESET},       {"magnify", TB_MAGNIFY},
                                   {"zoom", TB_ZOOM},         {"pan", TB_PAN},
                                   {"invert", TB_INVERT},     {"orientation", TB_ORIENTATION},
                                   {"probe", TB_PROBE},       {"wl", TB_WINDOWLEVEL},
                                   {"linear", TB_LINEAR},     {"angle", TB_LINEANGLE},
                                   {"annotation", TB_ANNOTATION}, {"ellipse", TB_ELLIPSE},
                                   {"erase", TB_ERASETOOLS},  {"studylist", TB_STUDYLIST},
                                   {"layout", TB_LAYOUT},     {"cine", TB_CINE}};

// Puts every global tool flag and the current shape into one string, so a single QCOMPARE checks
// them all and prints the whole state on a mismatch; the field order must match kDefault and the
// strings in the data rows.
QString State()
{
    return QStringLiteral("wl=%1 zoom=%2 mag=%3 pan=%4 erase=%5 probe=%6 shape=%7 active=%8")
        .arg(g_bWindowLevelMode)
        .arg(g_bZoomMode)
        .arg(g_bMagnifierMode)
        .arg(g_bPanMode)
        .arg(g_bEraseMode)
        .arg(g_bProbeMode)
        .arg(m_nDrawShape)
        .arg(g_bToolActive);
}
// The state after the bar's first update and after Reset: window/level is the only tool, no shape
// is chosen, and a tool is active.
const QString kDefault = QStringLiteral("wl=1 zoom=0 mag=0 pan=0 erase=0 probe=0 shape=0 active=1");

// The buttons that show checked, each both flagged and painted pressed
QList<int> Checked(const CToolView& bar)
{
    QList<int> checked;
    for (int i = 0; i < TB_TOOL_BUTTONS; ++i) {
        const CImageButton* button = bar.GetToolButton(i);
        // If any button's flag and picture disagree, the result is {-1}; no expected list can
        // equal that, so the mismatch fails the compare instead of being hidden.
        if (button->m_bChecked != (button->m_nState == 1))
            return {-1}; // flag and picture disagree
        if (button->m_bChecked)
            checked << i;
    }
    return checked;
}

// The window shows exactly this picture over the button
bool ShowsOnScreen(CImageButton& button, const CxImage* picture)
{
    // Both images are converted to RGB32, so a difference in pixel format alone cannot fail the
    // comparison; only the pixels count.
    return OnScreen(&button).convertToFormat(QImage::Format_RGB32)
        == picture->GetQImage().convertToFormat(QImage::Format_RGB32);
}

using XDisplayRow::XDoTool;

// A real click of the X server's pointer on the middle of `w`
bool ClickOnScreen(const QWidget* w)
{
    // Screen coordinates of the widget's centre, which xdotool moves the real pointer to before
    // pressing button 1 there.
    const QPoint at = w->mapToGlobal(w->rect().center());
    return XDoTool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

// The X server shows all of `w` where it lies, over every other window
bool ShownOnTop(QWidget* w)
{
    // Grabs the area of the root window where w lies; it equals w's own rendering only when no
    // other window covers any part of w.
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    const QImage screen =
        w->screen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage().convertToFormat(QImage::Format_RGB32);
    return screen == w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A standalone bar that records its hooks
class RecordingToolView : public CToolView
{
public:
    using CToolView::CToolView;
    // The hook names in the order the hooks ran; the overrides replace the base hooks, so only the
    // name is recorded.
    QStringList calls;
    void OnCine() override { calls << "cine"; }
    void OnInvert() override { calls << "invert"; }
    void OnAnottools() override { calls << "annotation"; }
    void OnErasetools() override { calls << "erase"; }
    void OnOrientation() override { calls << "orientation"; }
    void OnChangeayout() override { calls << "layout"; }
};

// The tooltip on screen, if one is shown
QLabel* ShownTip()
{
    // Qt shows a tooltip as a top-level widget of class QTipLabel, so the visible one is found by
    // its class name.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return qobject_cast<QLabel*>(widget);
    return nullptr;
}

} // namespace

class tst_CToolView : public QObject
{
    Q_OBJECT
private slots:
    // The codecs live for the whole run; the temporary directory must exist, because every study
    // in these tests is written under its path.
    void initTestCase()
    {
        m_codecs = std::make_unique<DicomCodecs>();
        QVERIFY(m_dir.isValid());
    }
    // The tool flags are globals shared by all tests, so each test starts from the cleared state;
    // with no images loaded the tool buttons are ignored until a test shows a study.
    void init()
    {
        ClearToolState();
        theApp.m_bImagesLoaded = 0;
    }

    void firstUpdateMakesWindowLevelTheTool()
    {
        // init cleared the flag, so window/level being on afterwards can only come from the bar's
        // first update.
        QCOMPARE(g_bWindowLevelMode, 0);
        FrameUnderTest app(QRect(0, 0, 1280, 1024));
        CToolView* bar = app.Child()->GetToolView();
        QVERIFY(bar);
        QCOMPARE(State(), kDefault);
        QCOMPARE(Checked(*bar), QList<int>{TB_WINDOWLEVEL});
        for (int i = 0; i < TB_TOOL_BUTTONS; ++i) {
            CImageButton* button = bar->GetToolButton(i);
            QCOMPARE(button->toolTip(), kTooltips[i]);
            // Every button toggles except Reset, which acts once per click.
            QCOMPARE(bool(button->m_bToggle), i != TB_RESET);
            QVERIFY(button->m_pImgNormal && button->m_pImgNormal->IsValid());
            QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        }
        QCOMPARE(bar->m_btnExit.toolTip(), QStringLiteral("Exit"));
        QCOMPARE(bar->m_btnExit.focusPolicy(), Qt::NoFocus);
        // GetToolButton returns the member buttons themselves; two indices are spot-checked
        // against their members.
        QCOMPARE(bar->GetToolButton(TB_PROBE), &bar->m_btnProbe);
        QCOMPARE(bar->GetToolButton(TB_CINE), &bar->m_btnCine);
    }

    // A button's tooltip, shown as the pointer rests on it, is bold Arial of the monitor's
    // size: a character height of 12 or 16 pixels up to 1280 pixels of width, a cell of 20
    // above; the tip holds its text
    void tooltipsInTheMonitorsFont_data()
    {
        // A negative height is a character height, so pixelSize must equal its negation (16 for
        // 1280 x 1024); a positive height is a cell that ascent plus descent must fit.
        QTest::addColumn<QRect>("monitor");
        QTest::addColumn<int>("height");
        QTest::newRow("800 x 600") << QRect(0, 0, 800, 600) << -12;
        QTest::newRow("1280 x 1024") << QRect(0, 0, 1280, 1024) << -16;
        QTest::newRow("1600 x 1200") << QRect(0, 0, 1600, 1200) << 20;
        QTest::newRow("1920 x 1080") << QRect(0, 0, 1920, 1080) << 20;
    }

    void tooltipsInTheMonitorsFont()
    {
        QFETCH(QRect, monitor);
        QFETCH(int, height);
        FrameUnderTest app(monitor);
        CToolView* bar = app.Child()->GetToolView();
        QVERIFY(bar);
        CImageButton* button = bar->GetToolButton(TB_WINDOWLEVEL);
        const QPoint at = button->rect().center();
        // Sends the same ToolTip help event Qt sends when the pointer rests, without waiting for
        // the hover delay.
        QHelpEvent rest(QEvent::ToolTip, at, button->mapToGlobal(at));
        QApplication::sendEvent(button, &rest);
        QLabel* tip = nullptr;
        // The tip appears after the event is handled, so the test polls for up to 2 s.
        QTRY_VERIFY_WITH_TIMEOUT((tip = ShownTip()) != nullptr, 2000);
        QCOMPARE(tip->text(), QStringLiteral("Window Width/Level"));
        const QFont font = tip->font();
        // QFontInfo reports the family actually matched, not the one asked for; the expected match
        // is Liberation Sans.
        QCOMPARE(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
        QVERIFY(font.bold());
        if (height < 0) {
            QCOMPARE(font.pixelSize(), -height);
        } else {
            // The largest face whose ascent plus descent fits the cell
            const auto cell = [&font](int pixels) {
                QFont f = font;
                f.setPixelSize(pixels);
                return QFontMetrics(f).ascent() + QFontMetrics(f).descent();
            };
            // The chosen size fits the cell and one pixel more does not, so it is the largest size
            // that fits; for 1600 x 1200, cell(size) <= 20 < cell(size + 1). The failure messages
            // print the measured cell or the size.
            QVERIFY2(cell(font.pixelSize()) <= height, qPrintable(QString::number(cell(font.pixelSize()))));
            QVERIFY2(cell(font.pixelSize() + 1) > height, qPrintable(QString::number(font.pixelSize())));
        }
        // The text's width fits inside the tip, so none of it is cut off at this font size.
        QVERIFY(QFontMetrics(font).horizontalAdvance(tip->text()) <= tip->contentsRect().width());
        QToolTip::hideText();
        // The tip is hidden and gone before the next test, whose ShownTip must not find a
        // leftover.
        QTRY_VERIFY_WITH_TIMEOUT(ShownTip() == nullptr, 2000);
    }

    void laysButtonsOutForMonitor_data()
    {
        // side is the square edge of every button, reset the top-left corner of Reset, and lastX
        // and exitX the left edges of Cine and Exit, which share Reset's y; for 800 x 600 that
        // gives 29-pixel buttons, Reset at (92, 15), Cine at x 572 and Exit at x 649.
        QTest::addColumn<QRect>("monitor");
        QTest::addColumn<int>("side");
        QTest::addColumn<QPoint>("reset");
        QTest::addColumn<int>("lastX");
        QTest::addColumn<int>("exitX");
        QTest::newRow("800 x 600") << QRect(0, 0, 800, 600) << 29 << QPoint(92, 15) << 572 << 649;
        QTest::newRow("1024 x 768") << QRect(0, 0, 1024, 768) << 37 << QPoint(129, 7) << 729 << 847;
        QTest::newRow("1280 x 1024") << QRect(0, 0, 1280, 1024) << 40 << QPoint(236, 16) << 881 << 1094;
        QTest::newRow("1600 x 1200") << QRect(0, 0, 1600, 1200) << 40 << QPoint(380, 26) << 1025 << 1382;
        QTest::newRow("1920 x 1080") << QRect(0, 0, 1920, 1080) << 40 << QPoint(540, 19) << 1185 << 1702;
    }

    void laysButtonsOutForMonitor()
    {
        QFETCH(QRect, monitor);
        QFETCH(int, side);
        QFETCH(QPoint, reset);
        QFETCH(int, lastX);
        QFETCH(int, exitX);
        FrameUnderTest app(monitor);
        CToolView* bar = app.Child()->GetToolView();
        // Reset, Cine and Exit must lie on one row of equal squares.
        QCOMPARE(bar->m_btnReset.geometry(), QRect(reset, QSize(side, side)));
        QCOMPARE(bar->m_btnCine.geometry(), QRect(QPoint(lastX, reset.y()), QSize(side, side)));
        QCOMPARE(bar->m_btnExit.geometry(), QRect(QPoint(exitX, reset.y()), QSize(side, side)));
        // Every button is visible inside the bar
        for (int i = 0; i < TB_TOOL_BUTTONS; ++i)
            QVERIFY(bar->rect().contains(bar->GetToolButton(i)->geometry()));
        QVERIFY(bar->rect().contains(bar->m_btnExit.geometry()));
        // Without the thumbnail column the row is centred in the wider pane
        app.Child()->ToggleThumbnailPane(FALSE);
        // The expected layout without the thumbnail column comes from ToolBarGeometry itself, with
        // the full monitor width passed as the third argument.
        const ToolBarGeometry::Layout wide =
            ToolBarGeometry::ToolBarLayout(monitor.width(), monitor.height(), monitor.width(), theApp.m_nToolRowHeight);
        QCOMPARE(bar->m_btnReset.geometry(), wide.tools[0]);
        // Centring in the wider pane moves the first button to the right of its place beside the
        // thumbnails.
        QVERIFY(wide.tools[0].left() > reset.x());
        app.Child()->ToggleThumbnailPane(TRUE);
        // Showing the thumbnails again must give back exactly the first layout, not a shifted one.
        QCOMPARE(bar->m_btnReset.geometry(), QRect(reset, QSize(side, side)));
    }

    void clickSequences_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QList<int>>("checked");
        // The states for zoom alone and pan alone; several rows expect them again.
        const QString zoom = "wl=0 zoom=1 mag=0 pan=0 erase=0 probe=0 shape=0 active=1";
        const QString pan = "wl=0 zoom=0 mag=0 pan=1 erase=0 probe=0 shape=0 active=1";
        QTest::newRow("zoom") << QStringList{"zoom"} << zoom << QList<int>{TB_ZOOM};
        // A second click on the checked tool turns it off, and window/level comes back as the
        // tool.
        QTest::newRow("zoom twice") << QStringList{"zoom", "zoom"} << kDefault << QList<int>{TB_WINDOWLEVEL};
        QTest::newRow("zoom, pan") << QStringList{"zoom", "pan"} << pan << QList<int>{TB_PAN};
        QTest::newRow("zoom, pan, pan") << QStringList{"zoom", "pan", "pan"} << kDefault << QList<int>{TB_WINDOWLEVEL};
        QTest::newRow("zoom, linear") << QStringList{"zoom", "linear"}
                                      << "wl=0 zoom=0 mag=0 pan=0 erase=0 probe=0 shape=10010 active=1"
                                      << QList<int>{TB_LINEAR};
        QTest::newRow("linear twice") << QStringList{"linear", "linear"} << kDefault << QList<int>{TB_WINDOWLEVEL};
        // A drawing tool chosen after another replaces its shape, so only the later button is
        // checked.
        QTest::newRow("ellipse, angle") << QStringList{"ellipse", "angle"}
                                        << "wl=0 zoom=0 mag=0 pan=0 erase=0 probe=0 shape=10013 active=1"
                                        << QList<int>{TB_LINEANGLE};
        QTest::newRow("angle, ellipse") << QStringList{"angle", "ellipse"}
                                        << "wl=0 zoom=0 mag=0 pan=0 erase=0 probe=0 shape=10003 active=1"
                                        << QList<int>{TB_ELLIPSE};
        QTest::newRow("probe") << QStringList{"probe"} << "wl=0 zoom=0 mag=0 pan=0 erase=0 probe=1 shape=10015 active=1"
                               << QList<int>{TB_PROBE};
        QTest::newRow("probe twice") << QStringList{"probe", "probe"} << kDefault << QList<int>{TB_WINDOWLEVEL};
        QTest::newRow("magnify") << QStringList{"magnify"} << "wl=0 zoom=0 mag=1 pan=0 erase=0 probe=0 shape=0 active=1"
                                 << QList<int>{TB_MAGNIFY};
        QTest::newRow("magnify, zoom") << QStringList{"magnify", "zoom"} << zoom << QList<int>{TB_ZOOM};
        // Unlike the other tools, window/level clicked while already on stays on.
        QTest::newRow("window/level stays on") << QStringList{"wl"} << kDefault << QList<int>{TB_WINDOWLEVEL};
        QTest::newRow("zoom, window/level") << QStringList{"zoom", "wl"} << kDefault << QList<int>{TB_WINDOWLEVEL};
        // Reset ends the zoom tool and brings back the default state.
        QTest::newRow("zoom, reset") << QStringList{"zoom", "reset"} << kDefault << QList<int>{TB_WINDOWLEVEL};
        // Opening the erase panel ends the drawing tool, and its button shows it
        const QString none = "wl=0 zoom=0 mag=0 pan=0 erase=0 probe=0 shape=0 active=1";
        QTest::newRow("linear, erase panel") << QStringList{"linear", "erase"} << none << QList<int>{};
        QTest::newRow("angle, erase panel") << QStringList{"angle", "erase"} << none << QList<int>{};
        QTest::newRow("ellipse, erase panel") << QStringList{"ellipse", "erase"} << none << QList<int>{};
        // The buttons of the later parts change no tool
        QTest::newRow("pan, then the other buttons")
            << QStringList{"pan", "invert", "orientation", "annotation", "erase", "layout", "cine", "studylist"} << pan
            << QList<int>{TB_PAN};
    }

    void clickSequences()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QString, state);
        QFETCH(QList<int>, checked);
        // A shown study makes the images count as loaded, so the clicks are not ignored.
        ShownStudy shown(m_dir.path());
        CSeriesInfo* series = shown.Study().AddSeries("CT");
        QVERIFY(shown.Study().AddImage(series, Preset(ImagePreset::Ct)));
        QVERIFY(shown.Show());
        CToolView* bar = shown.ToolBar();
        QCOMPARE(State(), kDefault);
        for (const QString& click : clicks)
            Click(bar->GetToolButton(kIndex.value(click)));
        QCOMPARE(State(), state);
        QCOMPARE(Checked(*bar), checked);
        // Some rows click Study List; hiding the list keeps it from staying open into the next
        // row.
        shown.Study().m_list.hide();
    }

    // The view keeps the keyboard after a click on the bar
    void viewKeepsTheFocus()
    {
        ShownStudy shown(m_dir.path());
        CSeriesInfo* series = shown.Study().AddSeries("CT");
        QVERIFY(shown.Study().AddImage(series, Preset(ImagePreset::Ct)));
        QVERIFY(shown.Show());
        // The window system activates the window asynchronously, so the test waits until the view
        // really has the keyboard before clicking.
        shown.Frame().Frame()->activateWindow();
        shown.View()->setFocus();
        QTRY_VERIFY(shown.View()->hasFocus());
        Click(&shown.ToolBar()->m_btnInvert);
        Click(&shown.ToolBar()->m_btnLayout);
        // Neither Invert nor Layout may take the keyboard from the view.
        QVERIFY(shown.View()->hasFocus());
    }

    void doesNothingBeforeAStudy()
    {
        FrameUnderTest app(QRect(0, 0, 1280, 1024));
        CToolView* bar = app.Child()->GetToolView();
        // init cleared m_bImagesLoaded, so each of these clicks must leave the state and the
        // checked button unchanged.
        for (const char* name : {"zoom", "pan", "magnify", "probe", "linear", "angle", "ellipse", "wl", "reset"})
            Click(bar->GetToolButton(kIndex.value(name)));
        QCOMPARE(State(), kDefault);
        QCOMPARE(Checked(*bar), QList<int>{TB_WINDOWLEVEL});
    }

    void drawingButtonsDoNothingWhileAnnotationsHidden()
    {
        ShownStudy shown(m_dir.path());
        CSeriesInfo* series = shown.Study().AddSeries("CT");
        QVERIFY(shown.Study().AddImage(series, Preset(ImagePreset::Ct)));
        QVERIFY(shown.Show());
        Click(&shown.ToolBar()->m_btnZoom);
        // Hiding the annotations is set directly on the global flag; the three drawing buttons
        // must then change neither the zoom tool nor the checked button.
        g_bAnnotationsHidden = 1;
        for (CImageButton* button : {&shown.ToolBar()->m_btnLinear, &shown.ToolBar()->m_btnLineAngle,
                                     &shown.ToolBar()->m_btnEllipse})
            Click(button);
        QCOMPARE(State(), QStringLiteral("wl=0 zoom=1 mag=0 pan=0 erase=0 probe=0 shape=0 active=1"));
        QCOMPARE(Checked(*shown.ToolBar()), QList<int>{TB_ZOOM});
    }

    // A press on a button and a release away from it is no click
    void releaseAwayFromTheButtonIsNoClick()
    {
        ShownStudy shown(m_dir.path());
        CSeriesInfo* series = shown.Study().AddSeries("CT");
        QVERIFY(shown.Study().AddImage(series, Preset(ImagePreset::Ct)));
        QVERIFY(shown.Show());
        CImageButton& zoom = shown.ToolBar()->m_btnZoom;
        // The press is inside the button and the release 20 pixels past its right edge.
        QTest::mousePress(&zoom, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(&zoom, Qt::LeftButton, {}, QPoint(zoom.width() + 20, 5));
        QCoreApplication::processEvents();
        QCOMPARE(State(), kDefault);
        // Exit pressed and dragged away does not end the program
        CImageButton& exit = shown.ToolBar()->m_btnExit;
        QTest::mousePress(&exit, Qt::LeftButton, {}, QPoint(5, 5));
        // Exit is released 30 pixels left of the button, outside it.
        QTest::mouseRelease(&exit, Qt::LeftButton, {}, QPoint(-30, 5));
        QCoreApplication::processEvents();
        // The main window still being visible shows that Exit's command did not run.
        QVERIFY(shown.Frame().Frame()->isVisible());
    }

    // With the erase panel open a drag draws nothing of the drawing tool chosen before
    void erasePanelLeavesNothingToDraw()
    {
        ShownStudy shown(m_dir.path());
        CSeriesInfo* series = shown.Study().AddSeries("CT");
        QVERIFY(shown.Study().AddImage(series, Preset(ImagePreset::Ct)));
        QVERIFY(shown.Show());
        CToolView* bar = shown.ToolBar();
        CVantrelView* view = shown.View();
        Click(&bar->m_btnLinear);
        Click(&bar->m_btnEraseTools);
        // The Linear button is both unflagged and painted in its normal picture, state 0.
        QVERIFY(!bar->m_btnLinear.m_bChecked);
        QCOMPARE(bar->m_btnLinear.m_nState, 0);
        const QPoint c = view->rect().center();
        QTest::mousePress(view, Qt::LeftButton, {}, c - QPoint(100, 0));
        // The move takes 20 ms, giving the view time to handle it as a drag while the button is
        // held.
        QTest::mouseMove(view, c + QPoint(100, 0), 20);
        // No stroke while the button is held, no shape after
        view->repaint();
        QCOMPARE(GreenPixels(OnScreen(view), Middle(view)), 0);
        QTest::mouseRelease(view, Qt::LeftButton, {}, c + QPoint(100, 0), 20);
        // The release made no shape either.
        QVERIFY(shown.Grid()->m_arrShapes.empty());
    }

    // Shapes are hidden under the magnifier; the tool chosen after it shows them at once
    void shapesShowAgainWhenTheMagnifierEnds_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("window/level") << "wl";
        QTest::newRow("magnify again") << "magnify";
    }

    void shapesShowAgainWhenTheMagnifierEnds()
    {
        QFETCH(QString, then);
        ShownStudy shown(m_dir.path());
        CSeriesInfo* series = shown.Study().AddSeries("CT");
        QVERIFY(shown.Study().AddImage(series, Preset(ImagePreset::Ct)));
        QVERIFY(shown.Show());
        CToolView* bar = shown.ToolBar();
        CVantrelView* view = shown.View();
        // The image on screen: the pan offset is its top-left corner and the total device size its
        // size.
        const QRect image(view->m_ptPanOffset, view->GetTotalDeviceSize());
        // The upper band is the middle half across, from 1/8 to 3/8 of the height; a 512 x 512
        // image at (0, 0) gives the rectangle (128, 64, 256, 128).
        const QRect upper(image.left() + image.width() / 4, image.top() + image.height() / 8, image.width() / 2,
                          image.height() / 4);
        // A length across the upper part of the image
        Click(&bar->m_btnLinear);
        QTest::mousePress(view, Qt::LeftButton, {}, QPoint(upper.left() + 10, upper.center().y()));
        QTest::mouseMove(view, upper.center(), 20);
        QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(upper.right() - 10, upper.center().y()), 20);
        // Exactly one shape, the length just drawn, is in the grid.
        QCOMPARE(shown.Grid()->m_arrShapes.size(), std::size_t(1));
        // The length shows once more than 50 green pixels lie in the upper band, polled for up to
        // 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(GreenPixels(OnScreen(view), upper) > 50, 5000);
        // The magnifier used low in the image
        Click(&bar->m_btnMagnify);
        // The magnifier point is at the centre across and 1/8 above the bottom, below the upper
        // band, which ends 3/8 of the way down.
        const QPoint low(image.center().x(), image.bottom() - image.height() / 8);
        QTest::mouseClick(view, Qt::LeftButton, {}, low);
        // While the magnifier is in use the shape in the upper band disappears.
        QTRY_COMPARE_WITH_TIMEOUT(GreenPixels(OnScreen(view), upper), 0, 5000);
        // The press's own late repaint (its click timer) is over
        QTest::qWait(QApplication::doubleClickInterval() + 200);
        Click(bar->GetToolButton(kIndex.value(then)));
        // Both rows end in the default state: Magnify clicked again turns off like the other
        // tools.
        QCOMPARE(State(), kDefault);
        QTRY_VERIFY_WITH_TIMEOUT(GreenPixels(OnScreen(view), upper) > 50, 5000);
    }

    void probeFollowsTheModalityOnReset_data()
    {
        QTest::addColumn<ImagePreset>("preset");
        QTest::addColumn<bool>("enabled");
        // CT and MR images enable Probe; the CR and RGB presets disable it.
        QTest::newRow("CT") << ImagePreset::Ct << true;
        QTest::newRow("MR") << ImagePreset::Mr << true;
        QTest::newRow("CR") << ImagePreset::Cr << false;
        QTest::newRow("US") << ImagePreset::Rgb << false;
    }

    void probeFollowsTheModalityOnReset()
    {
        QFETCH(ImagePreset, preset);
        QFETCH(bool, enabled);
        ShownStudy shown(m_dir.path());
        CSeriesInfo* series = shown.Study().AddSeries(QString::fromStdString(Preset(preset).modality));
        QVERIFY(shown.Study().AddImage(series, Preset(preset)));
        QVERIFY(shown.Show());
        // The bar is first set the opposite way, so the result shows that Reset itself sets the
        // state for the modality.
        shown.ToolBar()->EnableProbeButton(!enabled);
        Click(&shown.ToolBar()->m_btnReset);
        CImageButton& probe = shown.ToolBar()->m_btnProbe;
        QCOMPARE(probe.isEnabled(), enabled);
        // Under the resting pointer a disabled Probe button keeps its normal picture
        QTest::mouseMove(&probe, probe.rect().center());
        // When enabled, the button shows its hover picture under the resting pointer.
        QTRY_VERIFY(ShowsOnScreen(probe, enabled ? probe.m_pImgHover : probe.m_pImgNormal));
        // and takes no click
        QSignalSpy commands(&probe, &CImageButton::Command);
        Click(&probe);
        QCOMPARE(commands.count(), enabled ? 1 : 0);
        QCOMPARE(g_bProbeMode != 0, enabled);
        // An enabled Probe is now checked and so is painted pressed; a disabled one keeps its
        // normal picture.
        QTRY_VERIFY(ShowsOnScreen(probe, enabled ? probe.m_pImgPressed : probe.m_pImgNormal));
    }

    // The press filter: text entries end and the panels of other buttons hide
    void pressHidesOtherPanelsAndEndsTextEntries()
    {
        ShownStudy shown(m_dir.path());
        CSeriesInfo* series = shown.Study().AddSeries("CT");
        QVERIFY(shown.Study().AddImage(series, Preset(ImagePreset::Ct)));
        QVERIFY(shown.Show());
        CToolView* bar = shown.ToolBar();
        QWidget* window = shown.Frame().Frame();
        // The bar's four panel pointers are set to plain child widgets of the main window, whose
        // visibility the test can read directly.
        auto* annot = new QWidget(window);
        auto* erase = new QWidget(window);
        auto* orientation = new QWidget(window);
        auto* layout = new QWidget(window);
        bar->m_pAnnotPopup = annot;
        bar->m_pErasePopup = erase;
        bar->m_pOrientationPopup = orientation;
        bar->m_pLayoutPopup = layout;
        const auto openAll = [&] {
            for (QWidget* panel : {annot, erase, orientation, layout})
                panel->show();
            // Three shown flags are globals and the orientation flag is a member of the bar; each
            // is set to 1 so that clearing it can be seen.
            g_bAnnotPopupShown = g_bErasePopupShown = g_bLayoutPopupShown = bar->m_bOrientationPopupShown = 1;
        };
        openAll();
        // An open text entry on the view, which the press on a bar button must end.
        auto* edit = new CShapeTextEdit(QRect(10, 10, 60, 30), QString(), shown.View());
        shown.View()->m_pTextEdit = edit;
        // Only a press, with no release: the filter acts on the press itself.
        QTest::mousePress(&bar->m_btnZoom, Qt::LeftButton);
        QVERIFY(!edit->IsOpen());
        for (QWidget* panel : {annot, erase, orientation, layout})
            QVERIFY(panel->isHidden());
        // A sum of 0 means all four shown flags were cleared.
        QCOMPARE(g_bAnnotPopupShown + g_bErasePopupShown + g_bLayoutPopupShown + bar->m_bOrientationPopupShown, 0);
        QTest::mouseRelease(&bar->m_btnZoom, Qt::LeftButton);

        // A press on a panel's own button leaves that panel to its handler; a right press counts too
        openAll();
        // A right-button press counts as a press too; on the annotation button it hides the other
        // three panels but leaves its own.
        QTest::mousePress(&bar->m_btnAnnotation, Qt::RightButton);
        QVERIFY(annot->isVisible());
        QCOMPARE(g_bAnnotPopupShown, 1);
        QVERIFY(erase->isHidden() && orientation->isHidden() && layout->isHidden());
        QTest::mouseRelease(&bar->m_btnAnnotation, Qt::RightButton);
        openAll();
        // A press on the bar near its corner at (3, 3) hides all four panels as well.
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(annot->isHidden() && erase->isHidden() && orientation->isHidden() && layout->isHidden());
        // The panels go with the bar
        QPointer<QWidget> gone = annot;
        delete bar;
        QVERIFY(!gone);
    }

    void buttonsOfLaterPartsCallTheirHooks()
    {
        // The bar is built without a frame; the monitor, view-area width and row height are set on
        // theApp before OnInitialUpdate and match the 1152 x 113 size given to the host and the
        // bar afterwards.
        QWidget host;
        auto* bar = new RecordingToolView(&host);
        theApp.m_rcMonitor = RECT{0, 0, 1280, 1024};
        theApp.m_nViewAreaWidth = 1152;
        theApp.m_nToolRowHeight = 113;
        bar->OnInitialUpdate();
        host.resize(1152, 113);
        bar->resize(1152, 113);
        host.show();
        for (CImageButton* button : {&bar->m_btnCine, &bar->m_btnInvert, &bar->m_btnAnnotation, &bar->m_btnEraseTools,
                                     &bar->m_btnOrientation, &bar->m_btnLayout})
            Click(button);
        // Each button calls its own hook once, in the order of the clicks.
        QCOMPARE(bar->calls, QStringList({"cine", "invert", "annotation", "erase", "orientation", "layout"}));
        // A panel's command reaches the bar as a button's does
        bar->OnCommand(IDC_BTN_ERASETOOLS);
        QCOMPARE(bar->calls.last(), QStringLiteral("erase"));
    }

    // The Study List shown again takes the keyboard: the active window, its list with the keys,
    // so that Enter presses Load and Escape hides it, whatever had the keys before
    void studyListTakesTheKeyboard_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("hidden, the view with the keys") << "hidden";
        QTest::newRow("hidden after Cancel had the keys") << "cancel";
        QTest::newRow("open behind the active main window") << "open";
    }

    void studyListTakesTheKeyboard()
    {
        QFETCH(QString, before);
        ShownStudy shown(m_dir.path());
        CSeriesInfo* series = shown.Study().AddSeries("CT");
        QVERIFY(shown.Study().AddImage(series, Preset(ImagePreset::Ct)));
        QVERIFY(shown.Show());
        CStudyList& list = shown.Study().m_list;
        // Before the click the list is either hidden with Cancel last holding the keys, left open,
        // or simply hidden.
        if (before == QLatin1String("cancel")) {
            list.show();
            list.m_btnCancel->setFocus();
            list.hide();
        } else if (before == QLatin1String("open")) {
            list.show();
        }
        QWidget* main = shown.Frame().Frame();
        main->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), main);
        shown.View()->setFocus();
        // Cleared after the study is shown, so Study List is shown to work without the guard on
        // loaded images.
        theApp.m_bImagesLoaded = 0; // no guard: also before a study

        Click(&shown.ToolBar()->m_btnStudyList);
        QVERIFY(list.isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&list));
        QVERIFY(list.m_listStudies->hasFocus());
        // Study List is not a tool, so window/level stays the only checked button.
        QCOMPARE(Checked(*shown.ToolBar()), QList<int>{TB_WINDOWLEVEL});
        // Keys as the window system hands them to the active window
        QSignalSpy load(list.m_btnLoad, &QPushButton::clicked);
        // The keys go to the window that has focus, as the window system would deliver them, not
        // straight to the list widget.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
        QCOMPARE(load.count(), 1);
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
        QVERIFY(list.isHidden());
    }

    // The same with the X server's own pointer and keys, whether the window manager gives a
    // window the keys when it is mapped, refuses them, or there is none; also for the list
    // shown at start-up. Run in a child process on a display of its own; skipped where Xvfb,
    // xdotool or openbox is missing.
    void studyListTakesTheKeyboardOnAnXDisplay_data()
    {
        QTest::addColumn<QString>("focusNew");
        QTest::addColumn<QString>("how");
        // focusNew chooses whether openbox gives the keys to newly mapped windows; an empty value
        // runs with no window manager at all. how is a click on the button, the same with the list
        // already open, or the list shown at start-up.
        QTest::newRow("button, openbox") << "yes" << "button";
        QTest::newRow("button, openbox, new windows left without the keys") << "no" << "button";
        QTest::newRow("button, no window manager") << "" << "button";
        QTest::newRow("button, no window manager, the list open under the main window") << "" << "open";
        QTest::newRow("start-up, openbox, new windows left without the keys") << "no" << "start-up";
        QTest::newRow("start-up, no window manager") << "" << "start-up";
    }

    void studyListTakesTheKeyboardOnAnXDisplay()
    {
        QFETCH(QString, focusNew);
        QFETCH(QString, how);
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            // Off the xcb platform this row runs in a child process on a display of its own.
            RUN_ROW_ON_AN_X_DISPLAY("tst_CToolView", focusNew, 90000);
        }
        ShownStudy shown(m_dir.path());
        CSeriesInfo* series = shown.Study().AddSeries("CT");
        QVERIFY(shown.Study().AddImage(series, Preset(ImagePreset::Ct)));
        QVERIFY(shown.Show());
        CStudyList& list = shown.Study().m_list;
        QWidget* main = shown.Frame().Frame();
        QVERIFY(QTest::qWaitForWindowExposed(main, 10000));
        if (how == QLatin1String("start-up")) {
            // The DICOMDIR read, with other than one study
            list.m_bDicomdirRead = TRUE;
            list.OnLoadData();
        } else {
            if (how == QLatin1String("open")) {
                list.show();
                QVERIFY(QTest::qWaitForWindowExposed(&list, 10000));
                // The main window is raised until the open list is covered, so the later
                // ShownOnTop check shows the click really brought it forward.
                main->raise();
                QTRY_VERIFY_WITH_TIMEOUT(!ShownOnTop(&list), 5000);
            }
            // The user clicks into the image, then on the Study List button
            QVERIFY(ClickOnScreen(shown.View()));
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), main, 5000);
            QVERIFY(ClickOnScreen(&shown.ToolBar()->m_btnStudyList));
        }
        QTRY_VERIFY_WITH_TIMEOUT(list.isVisible(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(&list), 5000);
        QVERIFY(list.m_listStudies->hasFocus());
        QTRY_VERIFY_WITH_TIMEOUT(ShownOnTop(&list), 5000);
        // The X server sends the keys to the dialog
        QByteArray focus;
        // xdotool prints the id of the window holding the keyboard focus; it must be the list's
        // own window id, so the X server itself sends the keys to the dialog.
        QVERIFY(XDoTool({QStringLiteral("getwindowfocus")}, &focus));
        QCOMPARE(focus.toULongLong(), quint64(list.winId()));
        QSignalSpy load(list.m_btnLoad, &QPushButton::clicked);
        QVERIFY(XDoTool({QStringLiteral("key"), QStringLiteral("Return")}));
        // Return sent through the X server presses Load once; Escape then hides the list.
        QTRY_COMPARE_WITH_TIMEOUT(load.count(), 1, 5000);
        QVERIFY(XDoTool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QTRY_VERIFY_WITH_TIMEOUT(list.isHidden(), 5000);
    }

    void exitClosesTheMainWindow()
    {
        FrameUnderTest app(QRect(0, 0, 1024, 768));
        QVERIFY(app.Frame()->isVisible());
        Click(&app.Child()->GetToolView()->m_btnExit);
        // The Exit click hides the main frame.
        QVERIFY(!app.Frame()->isVisible());
    }

    // Reset: tools, zoom, pan, orientation, window and the shapes' points back as loaded
    void resetBringsTheImageBack()
    {
        ShownStudy shown(m_dir.path());
        CSeriesInfo* series = shown.Study().AddSeries("CT");
        QVERIFY(shown.Study().AddImage(series, Preset(ImagePreset::Ct)));
        QVERIFY(shown.Show());
        CVantrelView* view = shown.View();
        const float fitted = view->m_fZoom;
        const QPoint centred = view->m_ptPanOffset;
        CVantrelDoc* document = view->GetDocument();
        const int width = view->m_pDisplayImage->GetWidth();

        // A shape on the image turned with it
        const CDoublePoint a(10, 5), b(30, 20);
        // The middle byte is green whether read in RGB or BGR order, which the green pixel counts
        // rely on.
        const COLORREF green = 0x00FF00;
        const int one = 1;
        auto line = std::make_unique<CShapeLine>(&a, &b, &green, &one);
        line->SetImageKey(view->m_strImageKey);
        // Records the shape's points at the current size and zoom; the end of the test expects
        // Reset to bring the start and end back to a and b.
        line->StoreOriginalPoints(0, FALSE, FALSE, view->GetZoomedImageSize().width(),
                                  view->GetZoomedImageSize().height(), view->m_fZoom);
        CShapeCollection* shape = line.get();
        shown.Grid()->m_arrShapes.push_back(std::move(line));
        // The view and the shape are both turned a quarter to the right, so the shape's start
        // point moves away from a.
        view->ComposeOrientation(ID_IMAGE_ROTATERIGHT);
        view->RenderWithWindowLevel(100, 200);
        shape->RotateClockwise(90, view->GetZoomedImageSize().width(), view->GetZoomedImageSize().height(), view->m_fZoom);
        QVERIFY(shape->GetStartPoint() != a);
        // Each of these values differs from what Reset must restore.
        view->m_fZoom = 3.0f;
        view->m_ptPanOffset = QPoint(-40, 17);
        view->m_bNegative = 1;
        document->m_fWindowWidth = 100;
        document->m_fWindowCenter = 200;
        view->m_nCheckedPresetId = 33870;
        g_nRotationAngle = 90;
        // The zoom tool is chosen as well, so Reset must end it too.
        Click(&shown.ToolBar()->m_btnZoom);

        Click(&shown.ToolBar()->m_btnReset);
        QCOMPARE(State(), kDefault);
        QCOMPARE(Checked(*shown.ToolBar()), QList<int>{TB_WINDOWLEVEL});
        QCOMPARE(view->m_fZoom, fitted);
        QCOMPARE(view->m_ptPanOffset, centred);
        QCOMPARE(view->GetOrientation(), ViewOrientation());
        QCOMPARE(view->m_bNegative, BYTE(0));
        // The width is compared with the one read before the turn, so it shows that the turn was
        // undone.
        QCOMPARE(int(view->m_pDisplayImage->GetWidth()), width);
        QCOMPARE(g_nRotationAngle, 0);
        QCOMPARE(view->m_nCheckedPresetId, ID_WINDOW_PRESET_DEFAULT);
        QCOMPARE(document->m_fWindowWidth, document->m_fDefaultWindowWidth);
        QCOMPARE(document->m_fWindowCenter, document->m_fDefaultWindowCenter);
        // The text shows the default window width, which is 400 for the CT preset.
        QCOMPARE(view->m_strWindowWidthText, QStringLiteral("WW = 400"));
        QCOMPARE(shape->GetStartPoint(), a);
        QCOMPARE(shape->GetEndPoint(), b);
    }

    void resetBeforeTheFirstStudyChangesNothing()
    {
        FrameUnderTest app(QRect(0, 0, 1280, 1024));
        CToolView* bar = app.Child()->GetToolView();
        // OnResetImage is called directly, bypassing the button, and still changes nothing because
        // no images are loaded.
        Click(&bar->m_btnZoom); // ignored: nothing is loaded
        g_nRotationAngle = 90;
        bar->OnResetImage();
        QCOMPARE(g_nRotationAngle, 90);
        QCOMPARE(State(), kDefault);
    }

private:
    // Created in initTestCase and held for the whole run.
    std::unique_ptr<DicomCodecs> m_codecs;
    // Every study of these tests is written under this directory, which is removed when the test
    // object is destroyed.
    QTemporaryDir m_dir;
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_CToolView)
#include "tst_CToolView.moc"
