// The right-button menu of a viewport of the main window: the presets the shown image offers
// with their ids, the check marks, a preset applied to the view, its series and the other panes,
// the show/hide switches, the items disabled while the pane's cine runs, the menu opened by a
// real right-button release and acted on after it closed, and the two dialogs it opens.

// Qt
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

// std
#include <memory>

// Orvane
#include "app/COstrevanApp.h"
#include "platform/CxImage.h"
#include "res/resource.h"
#include "study/CDicomTagDisplayDlg.h"
#include "study/CSeriesInfo.h"
#include "study/DicomCodecs.h"
#include "tests/viewer/ShownStudy.h"
#include "state/ToolState.h"
#include "viewer/CImageWnd.h"
#include "viewer/CMagnWnd.h"
#include "viewer/CMyFrameWnd.h"
#include "viewer/CPropMagn.h"
#include "viewer/CVantrelDoc.h"
#include "viewer/CVantrelView.h"
#include "viewer/ContextMenuResource.h"
#include "viewer/WindowPresets.h"

using namespace Fixtures;
using namespace ContextMenuResource;

namespace {

// Id of the preset at `index` of the list (the first preset is base + 1)
int PresetId(int index)
{
    // Worked example: the Lungs preset at index 7 gets ID_WINDOW_PRESET_BASE + 8. The eleven CT
    // presets end at PresetId(10), which is base + 11, so PresetId(11) lies one past them.
    return ID_WINDOW_PRESET_BASE + 1 + index;
}
// Position of the Lungs entry in the CT preset list. In the sub-menu it is item 1 + 7 = 8, because
// item 0 is the Default entry.
constexpr int kLungsIndex = 7;

QList<QAction*> PresetItems(QMenu* tools)
{
    // The presets are the first sub-menu of the Tools menu. A null sub-menu gives an empty list,
    // so a size check fails instead of dereferencing null.
    QMenu* presets = GetSubMenu(tools, 0);
    return presets ? presets->actions() : QList<QAction*>();
}

QList<QAction*> CheckedItems(QMenu* tools)
{
    // Collects every checked entry, the Default item included, so a test can require exactly one
    // check mark or none.
    QList<QAction*> checked;
    for (QAction* item : PresetItems(tools))
        if (item->isChecked())
            checked << item;
    return checked;
}

template <typename T>
T* TopLevel()
{
    // Hidden top-level widgets are skipped, so a dialog that was closed but not yet deleted does
    // not count. A null result is how tests assert that no dialog opened.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<T*>(w); found && found->isVisible())
            return found;
    return nullptr;
}

// Something changed in the top-left corner, where the patient texts are
bool CornerDiffers(const QImage& a, const QImage& b)
{
    // Compares the 160 x 60 top-left rectangle of two grabs. Both images come from grab(), so they
    // share a format and the pixel comparison is meaningful.
    return a.copy(0, 0, 160, 60) != b.copy(0, 0, 160, 60);
}

// Counts the paints of the watched widgets
struct PaintCounter : QObject
{
    // Paint events per watched object. Clearing it starts a fresh count.
    QHash<QObject*, int> n;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++n[o];
        // Returning false lets every event, paints included, go on to the widget.
        return false;
    }
};

} // namespace

// QTest runs each private slot as one test, calling init before it and cleanup after it. Each test
// builds its own ShownStudy in the shared temporary directory.
class tst_CVantrelViewMenu : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void presetItemsOfTheShownImage_data();
    void presetItemsOfTheShownImage();
    void checkMarkFollowsTheChosenPreset();
    void presetGoesToDocumentSeriesAndOtherPanes_data();
    void presetGoesToDocumentSeriesAndOtherPanes();
    void defaultRestoresTheFilesWindow();
    void showHideSwitches();
    void imageItemsDisabledWhileCineRuns();
    void noMenuBeforeImagesAreLoadedOrDuringAStroke();
    void rightReleaseOpensTheMenuAndActsAfterIt();
    void viewTakesNoContextMenuEvent();
    void viewGoneWhileItsMenuIsOpen();
    void dicomInformationListsTheShownFile();
    void dicomInformationOfAFileGoneSinceItWasShown();
    void magnifierSettingsOpen();
    void screenshotMenuInformationAndLens();

private:
    // Adds one series of `images` copies of `recipe` and shows the study in `layoutMode`. It
    // returns false at the first image that cannot be added.
    bool ShowImages(ShownStudy& shown, ImageRecipe recipe, int images = 1, int layoutMode = 1);

    // Made once in initTestCase and kept for every test.
    std::unique_ptr<DicomCodecs> m_codecs;
    // Its path is the folder every ShownStudy writes its files into. initTestCase stops the run if
    // it could not be made.
    QTemporaryDir m_dir;
};

void tst_CVantrelViewMenu::initTestCase()
{
    m_codecs = std::make_unique<DicomCodecs>();
    QVERIFY(m_dir.isValid());
}

void tst_CVantrelViewMenu::init()
{
    // Each test starts with no tool active, a 400-pixel lens and zoom 20. magnifierSettingsOpen
    // relies on this, since it expects size radio 3 and zoom radio 1 checked.
    ClearToolState();
    theApp.m_nMagnifierZoom = 20;
    theApp.m_nMagnifierSize = 400;
    theApp.m_nMagnifierOption = 1;
}

void tst_CVantrelViewMenu::cleanup()
{
    ClearToolState();
    // Dialogs a failing test left open are closed. The events are then processed so the closes
    // take effect before the next test.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QDialog*>(w))
            w->close();
    QCoreApplication::processEvents();
}

bool tst_CVantrelViewMenu::ShowImages(ShownStudy& shown, ImageRecipe recipe, int images, int layoutMode)
{
    // The series takes its modality from the recipe, so the menu offers the presets of that
    // modality.
    CSeriesInfo* series = shown.Study().AddSeries(QString::fromStdString(recipe.modality));
    for (int i = 0; i < images; ++i) {
        // Cleared for each image, so no UID the recipe carried is added twice to the series.
        recipe.sopInstanceUid.clear();
        if (!shown.Study().AddImage(series, recipe))
            return false;
    }
    // Layout 1 is the series layout and 2 the image layout, as in
    // presetGoesToDocumentSeriesAndOtherPanes.
    return shown.Show(layoutMode);
}

void tst_CVantrelViewMenu::presetItemsOfTheShownImage_data()
{
    // The preset to build the image from, the modality written into it, the bit depth that preset
    // must have, how many presets the menu should offer and the text of the Default item.
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("modality");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("presets");
    QTest::addColumn<QString>("defaultText");
    // The file's window in the whole numbers it is shown at; 8-bit images show at 255/127
    // whatever the file says
    QTest::newRow("CT 16") << int(ImagePreset::Ct) << "CT" << 16 << 11 << "Default(200,101)";
    // The preset list depends on both modality and depth: MR offers one at 16 bits and none at 8.
    // US offers three at 8 bits and none at 16.
    QTest::newRow("MR 16") << int(ImagePreset::Mr) << "MR" << 16 << 1 << "Default(200,101)";
    QTest::newRow("MR 8") << int(ImagePreset::Grey8) << "MR" << 8 << 0 << "Default(255,127)";
    QTest::newRow("US 8") << int(ImagePreset::Grey8) << "US" << 8 << 3 << "Default(255,127)";
    QTest::newRow("US 16") << int(ImagePreset::Ct) << "US" << 16 << 0 << "Default(200,101)";
    QTest::newRow("CR 16") << int(ImagePreset::Cr) << "CR" << 16 << 0 << "Default(200,101)";
}

void tst_CVantrelViewMenu::presetItemsOfTheShownImage()
{
    QFETCH(int, preset);
    QFETCH(QString, modality);
    QFETCH(int, bits);
    QFETCH(int, presets);
    QFETCH(QString, defaultText);
    ShownStudy shown(m_dir.path());
    ImageRecipe recipe = Preset(ImagePreset(preset));
    recipe.modality = modality.toStdString();
    recipe.windowCenter = "100.7";
    recipe.windowWidth = "199.9";
    // Guards the table: the preset chosen must give the bit depth the row claims, or the expected
    // preset count would not apply.
    QCOMPARE(recipe.bitsAllocated, bits);
    QVERIFY(ShowImages(shown, recipe));
    CVantrelView* view = shown.View();
    QMenu* tools = view->BuildContextMenu();
    QVERIFY(tools);
    const QList<QAction*> items = PresetItems(tools);
    // The Default item first, then one item per preset.
    QCOMPARE(items.size(), 1 + presets);
    QCOMPARE(items[0]->text(), defaultText);
    QCOMPARE(CommandId(items[0]), ID_WINDOW_PRESET_DEFAULT);
    const QStringList texts = WindowPresets::PresetTexts(modality, bits);
    // Every preset item carries the text PresetTexts gives in the same order, with consecutive ids
    // from base + 1, and is enabled.
    for (int i = 0; i < presets; ++i) {
        QCOMPARE(items[i + 1]->text(), texts[i]);
        QCOMPARE(CommandId(items[i + 1]), PresetId(i));
        QVERIFY(items[i + 1]->isEnabled());
    }
    // After building, the counter holds the id of the last preset. For CT that is base + 11, the
    // same as PresetId(10).
    QCOMPARE(view->m_nNextPresetId, ID_WINDOW_PRESET_BASE + presets);
    // Before any choice no preset carries the check mark
    QVERIFY(CheckedItems(tools).isEmpty());
}

void tst_CVantrelViewMenu::checkMarkFollowsTheChosenPreset()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowImages(shown, Preset(ImagePreset::Ct)));
    CVantrelView* view = shown.View();
    QVERIFY(view->BuildContextMenu());
    // OnContextCommand returns true when the command was taken. It is issued only after the menu
    // was built, as the preset ids belong to that menu.
    QVERIFY(view->OnContextCommand(PresetId(kLungsIndex)));
    // The menu the preset came from is gone
    QCOMPARE(view->m_nCheckedPresetId, PresetId(kLungsIndex));
    // Acting on the command resets the id counter and releases the menu.
    QCOMPARE(view->m_nNextPresetId, 0);
    QVERIFY(!view->m_menuContext);

    QMenu* tools = view->BuildContextMenu();
    // Exactly one item is checked, and it is the preset last chosen.
    QCOMPARE(CheckedItems(tools), QList<QAction*>{FindCommand(tools, PresetId(kLungsIndex))});
    QCOMPARE(CheckedItems(tools).front()->text(), QStringLiteral("Lungs(1500,-600)"));
    QVERIFY(view->OnContextCommand(ID_WINDOW_PRESET_DEFAULT));
    tools = view->BuildContextMenu();
    QCOMPARE(CheckedItems(tools), QList<QAction*>{FindCommand(tools, ID_WINDOW_PRESET_DEFAULT)});

    // An id past the open menu's presets is no preset
    QVERIFY(!view->OnContextCommand(PresetId(11)));
    // The rejected id leaves the Default check mark in place.
    QCOMPARE(view->m_nCheckedPresetId, ID_WINDOW_PRESET_DEFAULT);
}

void tst_CVantrelViewMenu::presetGoesToDocumentSeriesAndOtherPanes_data()
{
    QTest::addColumn<int>("layoutMode");
    // Layout 2 shows the images of one series in the panes, and layout 1 the series.
    QTest::newRow("image layout") << 2;
    QTest::newRow("series layout") << 1;
}

void tst_CVantrelViewMenu::presetGoesToDocumentSeriesAndOtherPanes()
{
    QFETCH(int, layoutMode);
    ShownStudy shown(m_dir.path());
    ImageRecipe recipe = Preset(ImagePreset::Ct);
    recipe.content = Content::Phantom;
    recipe.columns = recipe.rows = 128;
    // Four images of one series, or four series of one image
    if (layoutMode == 2) {
        QVERIFY(ShowImages(shown, recipe, 4, 2));
    } else {
        // Layout 1 needs four series, each with one image, to fill the 2 x 2 grid.
        for (int s = 0; s < 4; ++s) {
            CSeriesInfo* series = shown.Study().AddSeries("CT");
            recipe.sopInstanceUid.clear();
            QVERIFY(shown.Study().AddImage(series, recipe));
        }
        QVERIFY(shown.Show(1));
    }
    CMyFrameWnd* grid = shown.Grid();
    // Switching to 2 x 2 yields the four panes tested below.
    QVERIFY(grid->OnCommand(ID_FRAME_LAYOUT2X2));
    const std::vector<CVantrelView*> panes = grid->GetPanes();
    QCOMPARE(panes.size(), std::size_t(4));
    // Panes appear after the layout is applied, so the test waits until all four are visible.
    QTRY_VERIFY(std::all_of(panes.begin(), panes.end(), [](CVantrelView* v) { return v->isVisible(); }));
    std::vector<QImage> before;
    for (CVantrelView* pane : panes)
        before.push_back(pane->m_pDisplayImage->GetQImage().copy());

    CVantrelView* view = panes[0];
    QVERIFY(view->BuildContextMenu());
    QVERIFY(view->OnContextCommand(PresetId(kLungsIndex)));
    // Lungs sets width 1500 and centre -600 on the pane's document, and the overlay texts follow.
    QCOMPARE(view->GetDocument()->m_fWindowWidth, 1500.0f);
    QCOMPARE(view->GetDocument()->m_fWindowCenter, -600.0f);
    QCOMPARE(view->m_strWindowWidthText, QStringLiteral("WW = 1500"));
    QCOMPARE(view->m_strWindowLevelText, QStringLiteral("WL = -600"));
    QVERIFY(view->m_pDisplayImage->GetQImage() != before[0]);
    // The series records that its window changed and holds the same values, so other images of the
    // series can take them.
    QVERIFY(view->m_pSeries->IsWindowChanged());
    float width = 0, centre = 0;
    view->m_pSeries->GetWindow(&width, &centre);
    QCOMPARE(width, 1500.0f);
    QCOMPARE(centre, -600.0f);

    // Repeated in the other panes of an image layout only
    for (std::size_t i = 1; i < panes.size(); ++i) {
        const bool repeated = layoutMode == 2;
        // 400 / 40 is the window the CT preset files carry. It stays in the panes of other series,
        // which the preset does not reach.
        QCOMPARE(panes[i]->GetDocument()->m_fWindowWidth, repeated ? 1500.0f : 400.0f);
        QCOMPARE(panes[i]->GetDocument()->m_fWindowCenter, repeated ? -600.0f : 40.0f);
        QCOMPARE(panes[i]->m_pDisplayImage->GetQImage() != before[i], repeated);
        if (repeated)
            QCOMPARE(panes[i]->m_pDisplayImage->GetQImage(), view->m_pDisplayImage->GetQImage());
    }
}

void tst_CVantrelViewMenu::defaultRestoresTheFilesWindow()
{
    ShownStudy shown(m_dir.path());
    ImageRecipe recipe = Preset(ImagePreset::Ct);
    recipe.content = Content::Phantom;
    // Width 350 and centre -20 differ from the CT default of 400 / 40, so the Default item must
    // read them from this file.
    recipe.windowCenter = "-20";
    recipe.windowWidth = "350";
    QVERIFY(ShowImages(shown, recipe));
    CVantrelView* view = shown.View();
    const QImage loaded = view->m_pDisplayImage->GetQImage().copy();
    QVERIFY(view->BuildContextMenu());
    // The return value is not checked here. The changed image below shows the preset took effect.
    view->OnContextCommand(PresetId(kLungsIndex));
    QVERIFY(view->m_pDisplayImage->GetQImage() != loaded);
    QVERIFY(view->BuildContextMenu());
    // The Default text lists width before centre: Default(350,-20).
    QCOMPARE(GetMenuString(view->m_menuContext.get(), ID_WINDOW_PRESET_DEFAULT), QStringLiteral("Default(350,-20)"));
    view->OnContextCommand(ID_WINDOW_PRESET_DEFAULT);
    QCOMPARE(view->GetDocument()->m_fWindowWidth, 350.0f);
    QCOMPARE(view->GetDocument()->m_fWindowCenter, -20.0f);
    QCOMPARE(view->m_strWindowWidthText, QStringLiteral("WW = 350"));
    // Returning to the file's window reproduces the loaded image pixel for pixel.
    QCOMPARE(view->m_pDisplayImage->GetQImage(), loaded);
}

void tst_CVantrelViewMenu::showHideSwitches()
{
    ShownStudy shown(m_dir.path());
    ImageRecipe recipe = Preset(ImagePreset::Ct);
    QVERIFY(ShowImages(shown, recipe, 4, 2));
    CMyFrameWnd* grid = shown.Grid();
    QVERIFY(grid->OnCommand(ID_FRAME_LAYOUT2X2));
    const std::vector<CVantrelView*> panes = grid->GetPanes();
    QTRY_VERIFY(std::all_of(panes.begin(), panes.end(), [](CVantrelView* v) { return v->isVisible(); }));
    CVantrelView* view = panes[0];

    QMenu* tools = view->BuildContextMenu();
    QAction* header = FindCommand(tools, ID_SHOWHIDE_HEADERINFO);
    QAction* annotations = FindCommand(tools, ID_SHOWHIDE_ANNOTATIONS);
    // Both switches start checked, meaning header texts and annotations are shown.
    QVERIFY(header->isChecked());
    QVERIFY(annotations->isChecked());

    std::vector<QImage> before;
    for (CVantrelView* pane : panes)
        before.push_back(pane->grab().toImage());
    PaintCounter painted;
    // The counter watches all four panes, not only the one whose menu issued the command.
    for (CVantrelView* pane : panes)
        pane->installEventFilter(&painted);
    // Paints still pending from the layout first
    QTest::qWait(50);
    // Only paints caused by the switch are counted from here.
    painted.n.clear();
    QVERIFY(view->OnContextCommand(ID_SHOWHIDE_HEADERINFO));
    // The switch is one global flag shared by all panes, not a property of the view that issued
    // it.
    QCOMPARE(g_bHeaderInfoHidden, BYTE(1));
    // Every pane is repainted, without its texts
    QCoreApplication::processEvents();
    for (CVantrelView* pane : panes)
        QVERIFY(painted.n.value(pane) > 0);
    for (std::size_t i = 0; i < panes.size(); ++i)
        QVERIFY(CornerDiffers(before[i], panes[i]->grab().toImage()));
    tools = view->BuildContextMenu();
    QVERIFY(!FindCommand(tools, ID_SHOWHIDE_HEADERINFO)->isChecked());
    QVERIFY(FindCommand(tools, ID_SHOWHIDE_ANNOTATIONS)->isChecked());
    // Choosing it again shows the texts in every pane
    panes[3]->BuildContextMenu();
    QVERIFY(panes[3]->OnContextCommand(ID_SHOWHIDE_HEADERINFO));
    QCOMPARE(g_bHeaderInfoHidden, BYTE(0));
    for (std::size_t i = 0; i < panes.size(); ++i)
        QVERIFY(!CornerDiffers(before[i], panes[i]->grab().toImage()));

    // The annotations flag is separate: setting it leaves the header switch checked.
    QVERIFY(view->OnContextCommand(ID_SHOWHIDE_ANNOTATIONS));
    QCOMPARE(g_bAnnotationsHidden, BYTE(1));
    tools = view->BuildContextMenu();
    QVERIFY(FindCommand(tools, ID_SHOWHIDE_HEADERINFO)->isChecked());
    QVERIFY(!FindCommand(tools, ID_SHOWHIDE_ANNOTATIONS)->isChecked());
}

void tst_CVantrelViewMenu::imageItemsDisabledWhileCineRuns()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowImages(shown, Preset(ImagePreset::Ct)));
    CVantrelView* view = shown.View();
    // Set directly, to mark the pane as running cine without starting playback.
    view->m_bCineRunning = 1;
    QMenu* tools = view->BuildContextMenu();
    // Both the presets sub-menu itself and each of its items are disabled.
    QVERIFY(!GetSubMenu(tools, 0)->menuAction()->isEnabled());
    for (QAction* item : PresetItems(tools))
        QVERIFY(!item->isEnabled());
    QVERIFY(!FindCommand(tools, ID_DICOM_INFORMATION)->isEnabled());
    // The switches and the magnifier settings do not touch the image
    QVERIFY(FindCommand(tools, ID_SHOWHIDE_HEADERINFO)->isEnabled());
    QVERIFY(FindCommand(tools, ID_MAGNIFIER_SETTINGS)->isEnabled());
    // A preset command that still arrives changes nothing
    view->OnContextCommand(PresetId(kLungsIndex));
    // The window stays at the file's 400, and no preset gets the check mark.
    QCOMPARE(view->GetDocument()->m_fWindowWidth, 400.0f);
    QCOMPARE(view->m_nCheckedPresetId, 0);
    view->OnContextCommand(ID_DICOM_INFORMATION);
    // No Information dialog was opened.
    QVERIFY(!TopLevel<CDicomTagDisplayDlg>());

    view->m_bCineRunning = 0;
    tools = view->BuildContextMenu();
    QVERIFY(GetSubMenu(tools, 0)->menuAction()->isEnabled());
    QVERIFY(FindCommand(tools, ID_DICOM_INFORMATION)->isEnabled());
}

void tst_CVantrelViewMenu::noMenuBeforeImagesAreLoadedOrDuringAStroke()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowImages(shown, Preset(ImagePreset::Ct)));
    CVantrelView* view = shown.View();
    // Nor while the left button holds a window drag: the menu would take its release
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(60, 60));
    // The left press started a drag, and while it lasts BuildContextMenu gives null.
    QVERIFY(view->m_bMouseDown);
    QCOMPARE(view->BuildContextMenu(), nullptr);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(70, 60));
    // After the release the menu is built again.
    QVERIFY(view->BuildContextMenu());
    // With no images loaded the menu is refused as well.
    theApp.m_bImagesLoaded = 0;
    QCOMPARE(view->BuildContextMenu(), nullptr);
}

void tst_CVantrelViewMenu::rightReleaseOpensTheMenuAndActsAfterIt()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowImages(shown, Preset(ImagePreset::Ct)));
    CVantrelView* view = shown.View();
    const QPoint at(120, 90);
    // The press opens nothing
    QTest::mousePress(view, Qt::RightButton, {}, at);
    // Only the release opens the menu.
    QCOMPARE(QApplication::activePopupWidget(), nullptr);

    QString shownTitle;
    QPoint shownAt;
    bool presetsLive = false;
    // The zero timer runs inside the menu's event loop, which the release starts, so it sees the
    // open popup. If no menu is open it returns, and the checks after the release fail.
    QTimer::singleShot(0, this, [&] {
        auto* tools = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!tools)
            return;
        shownTitle = tools->title();
        shownAt = tools->pos();
        // Into the presets, down to Lungs, chosen with the keyboard
        tools->setActiveAction(tools->actions().front());
        // Right arrow on the active first item opens the presets sub-menu as a new active popup.
        QTest::keyClick(tools, Qt::Key_Right);
        auto* presets = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!presets || presets == tools)
            return;
        // While the menu is open, its preset ids are still live. For CT the counter equals
        // PresetId(10).
        presetsLive = view->m_nNextPresetId == PresetId(10);
        // 1 + kLungsIndex skips the Default item, and Return chooses Lungs.
        presets->setActiveAction(presets->actions().at(1 + kLungsIndex));
        QTest::keyClick(presets, Qt::Key_Return);
    });
    // Safety net: a menu still open after the choice is closed
    QTimer::singleShot(2000, this, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    // This call returns only after the menu has closed.
    QTest::mouseRelease(view, Qt::RightButton, {}, at);
    QCOMPARE(shownTitle, QStringLiteral("Tools"));
    // The menu opened at the release point, in global coordinates.
    QCOMPARE(shownAt, view->mapToGlobal(at));
    QVERIFY(presetsLive);
    // Acted on after the menu closed: the menu is gone and the window applied
    QCOMPARE(view->GetDocument()->m_fWindowWidth, 1500.0f);
    QCOMPARE(view->m_nCheckedPresetId, PresetId(kLungsIndex));
    // The chosen preset was applied after the menu closed, and the menu was released.
    QVERIFY(!view->m_menuContext);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
}

// The grid rebuilt while the menu is open (its view and the menu go): the release returns
// without touching either
void tst_CVantrelViewMenu::viewGoneWhileItsMenuIsOpen()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowImages(shown, Preset(ImagePreset::Ct), 4, 2));
    // A QPointer shows whether the view was deleted while its menu was open.
    QPointer<CVantrelView> view = shown.View();
    bool opened = false;
    QTimer::singleShot(0, this, [&] {
        opened = qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr;
        // Reapplying the layout while the menu is open rebuilds the grid, which deletes this view.
        shown.Grid()->OnCommand(ID_FRAME_LAYOUT2X2);
    });
    QTimer::singleShot(2000, this, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    QTest::mouseRelease(view, Qt::RightButton, {}, QPoint(40, 40));
    QVERIFY(opened);
    // The view was deleted, and the release returned without touching it.
    QVERIFY(!view);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    // The rebuilt grid again holds four panes.
    QCOMPARE(shown.Grid()->GetPanes().size(), std::size_t(4));
}

void tst_CVantrelViewMenu::viewTakesNoContextMenuEvent()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowImages(shown, Preset(ImagePreset::Ct)));
    CVantrelView* view = shown.View();
    theApp.m_bImagesLoaded = 0; // no menu of the view's own, so the release returns at once
    struct Counter : QObject
    {
        int n = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // Adds one for each context-menu event that reaches a watched object.
            n += e->type() == QEvent::ContextMenu;
            return false;
        }
    } counter;
    // The view swallows it: nothing goes on to the frames around it
    shown.Grid()->installEventFilter(&counter);
    shown.Frame().Frame()->installEventFilter(&counter);
    // Through the window, as the window system delivers a click
    QWidget* window = view->window();
    // The click must reach a window that is exposed on screen.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QPoint at = view->mapTo(window, QPoint(50, 50));
    // Sent to the QWindow, so Qt produces the context-menu event from the click as it would for a
    // real one.
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, {}, at);
    QCoreApplication::processEvents();
    QCOMPARE(counter.n, 0);
}

void tst_CVantrelViewMenu::dicomInformationListsTheShownFile()
{
    ShownStudy shown(m_dir.path());
    // A multi-frame image, whose pixel data is listed without being read.
    ImageRecipe recipe = Preset(ImagePreset::MultiFrameGrey);
    QVERIFY(ShowImages(shown, recipe));
    CVantrelView* view = shown.View();
    QMenu* tools = view->BuildContextMenu();
    QVERIFY(FindCommand(tools, ID_DICOM_INFORMATION)->isEnabled());
    view->OnContextCommand(ID_DICOM_INFORMATION);
    auto* dialog = TopLevel<CDicomTagDisplayDlg>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("DICOM Information"));
    // Application-modal and without a parent widget.
    QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
    QCOMPARE(dialog->parentWidget(), nullptr);
    // The rows of the shown file, in order, with the multi-frame pixel data left unread
    const std::vector<CDicomTagDisplayDlg::ElementRow> rows = CDicomTagDisplayDlg::RowsOf(dialog->m_pImageItem);
    // The tree lists exactly the rows RowsOf gives for the dialog's own image item.
    QCOMPARE(dialog->m_listElements->topLevelItemCount(), int(rows.size()));
    QVERIFY(rows.size() > 10);
    // The last row is the pixel data element, with an empty value.
    QCOMPARE(rows.back().tag, QStringLiteral("[7fe0-0010]"));
    QCOMPARE(rows.back().value, QString());
    // Paging away from the image leaves the dialog with its own data set
    view->ReleaseDicomImage();
    // Releasing the view's image leaves the dialog's list and data set unchanged.
    QCOMPARE(dialog->m_listElements->topLevelItemCount(), int(rows.size()));
    QCOMPARE(CDicomTagDisplayDlg::RowsOf(dialog->m_pImageItem).size(), rows.size());
    QPointer<CDicomTagDisplayDlg> closing(dialog);
    dialog->close();
    // The QPointer going null shows the dialog was deleted after closing.
    QTRY_VERIFY(!closing);
}

// The file went since it was shown (a removed disc): the data set in memory is listed, while
// the dialog runs
void tst_CVantrelViewMenu::dicomInformationOfAFileGoneSinceItWasShown()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowImages(shown, Preset(ImagePreset::Ct)));
    CVantrelView* view = shown.View();
    // Only the file on disk goes. The view's data set in memory stays.
    QVERIFY(QFile::remove(view->GetDocument()->m_strFilePath));
    int rows = -1;
    QString firstTag;
    QTimer::singleShot(0, this, [&] {
        // Runs inside the modal dialog's event loop, which OnContextCommand enters.
        auto* dialog = qobject_cast<CDicomTagDisplayDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        rows = dialog->m_listElements->topLevelItemCount();
        firstTag = dialog->m_listElements->topLevelItem(0)->text(0);
        // Accepting ends the dialog, so OnContextCommand returns.
        dialog->accept();
    });
    view->OnContextCommand(ID_DICOM_INFORMATION);
    QVERIFY(rows > 10);
    // The rows come from the data set in memory, starting at (0008,0016).
    QCOMPARE(firstTag, QStringLiteral("[0008-0016]"));
}

void tst_CVantrelViewMenu::magnifierSettingsOpen()
{
    ShownStudy shown(m_dir.path());
    QVERIFY(ShowImages(shown, Preset(ImagePreset::Ct)));
    CVantrelView* view = shown.View();
    view->BuildContextMenu();
    view->OnContextCommand(ID_MAGNIFIER_SETTINGS);
    auto* sheet = TopLevel<CPropMagn>();
    QVERIFY(sheet);
    QCOMPARE(sheet->windowTitle(), QStringLiteral("Magnifying Glass Properties"));
    // Opened before the first lens, it shows the settings in use: size 400, zoom 20
    QVERIFY(sheet->m_pageSize.m_radios[3]->isChecked());
    QVERIFY(sheet->m_pageZoom.m_radios[1]->isChecked());
    // Size radio 3 and zoom radio 2: a 400-pixel lens at zoom 25
    sheet->m_pageSize.m_radios[3]->click();
    sheet->m_pageZoom.m_radios[2]->click();
    // Accepting writes the choice both to the lens overlay and to the application settings.
    sheet->accept();
    QCOMPARE(g_wndMagnifier->m_nSize, 400);
    QCOMPARE(g_wndMagnifier->m_nZoom, 25);
    QCOMPARE(theApp.m_nMagnifierSize, 400);
    QCOMPARE(theApp.m_nMagnifierZoom, 25);
}

void tst_CVantrelViewMenu::screenshotMenuInformationAndLens()
{
    ShownStudy shown(m_dir.path());
    ImageRecipe recipe = Preset(ImagePreset::Ct);
    recipe.content = Content::Phantom;
    recipe.columns = recipe.rows = 512;
    QVERIFY(ShowImages(shown, recipe));
    CVantrelView* view = shown.View();
    QWidget* frame = shown.Frame().Frame();

    // The menu open over the CT image, its presets shown
    const QPoint at(view->width() / 3, view->height() / 3);
    QImage menuShot;
    QTimer::singleShot(0, this, [&] {
        auto* tools = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!tools)
            return;
        tools->setActiveAction(tools->actions().front());
        QTest::keyClick(tools, Qt::Key_Right);
        auto* presets = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (presets && presets != tools) {
            presets->setActiveAction(presets->actions().at(1 + kLungsIndex));
            // Popups are top-level windows of their own, so the frame's grab lacks them. Each is
            // painted in at its offset from the frame.
            menuShot = frame->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QPainter p(&menuShot);
            p.drawPixmap(tools->pos() - frame->pos(), tools->grab());
            p.drawPixmap(presets->pos() - frame->pos(), presets->grab());
        }
        // Escape closes the presets sub-menu, then Tools, so the release returns with nothing
        // chosen.
        QTest::keyClick(presets ? presets : tools, Qt::Key_Escape);
        QTest::keyClick(tools, Qt::Key_Escape);
    });
    QTest::mouseRelease(view, Qt::RightButton, {}, at);
    QVERIFY(!menuShot.isNull());

    // The Information dialog of the image
    view->BuildContextMenu();
    view->OnContextCommand(ID_DICOM_INFORMATION);
    auto* dialog = TopLevel<CDicomTagDisplayDlg>();
    QVERIFY(dialog);
    const QImage dialogShot = dialog->grab().toImage();
    dialog->close();

    // A round lens over the image
    g_bMagnifierMode = 1;
    CImageWnd::GetMagnifierWindow(view)->SetMagnifierSettings(1, 300, 25, 1);
    view->OnMagnifierPress(MK_LBUTTON, QPoint(view->width() / 2, view->height() / 2));
    QVERIFY(g_wndMagnifier && g_wndMagnifier->isVisible());
    const QImage lensShot = frame->grab().toImage();
    view->OnMagnifierRelease(MK_LBUTTON, QPoint(view->width() / 2, view->height() / 2));

    // Shots go to the folder named by ORVANE_TEST_OUTPUT, or to the system temp folder. mkpath
    // creates the folder when missing.
    const QString folder = qEnvironmentVariable("ORVANE_TEST_OUTPUT", QDir::tempPath());
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(menuShot.save(QDir(folder).filePath(QStringLiteral("view-menu-over-ct.png"))));
    QVERIFY(dialogShot.save(QDir(folder).filePath(QStringLiteral("view-dicom-information.png"))));
    QVERIFY(lensShot.save(QDir(folder).filePath(QStringLiteral("view-round-lens.png"))));
}

QTEST_MAIN(tst_CVantrelViewMenu)
#include "tst_CVantrelViewMenu.moc"
