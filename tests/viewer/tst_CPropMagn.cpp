// The magnifier settings: the tables between settings and radios, the sheet's pages, a caption
// its title bar shows whole, and what OK and Cancel do to the magnifier and the application.

// Qt
#include <QFontDatabase>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QtTest>

// std
#include <memory>

// Orvane
#include "app/COstrevanApp.h"
#include "viewer/CImageWnd.h"
#include "viewer/CPropMagn.h"

// Qt Test runs each private slot as a test function, calling init before it and cleanup after it,
// so every test starts from the same window and application values.
class tst_CPropMagn : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test. It resets theApp's magnifier values to 400, 20 and 0, so one test's
    // OK cannot leak into the next.
    void init();
    void cleanup();

    void sizeTable_data();
    void sizeTable();
    void zoomTable_data();
    void zoomTable();
    void sheetHasThreePagesOfRadios();
    void captionFitsTheTitleBar();
    void opensWithTheMagnifiersValues_data();
    void opensWithTheMagnifiersValues();
    void okGivesTheChoiceToMagnifierAndApplication();
    void cancelChangesNothing();

private:
    static QStringList Texts(const CMagnPage& page);
    static int Checked(const CMagnPage& page);

    // Owns the top-level window. m_view is its child and is deleted with it, so m_view needs no
    // deletion of its own.
    std::unique_ptr<QWidget> m_window;
    QWidget* m_view = nullptr;
};

void tst_CPropMagn::init()
{
    theApp.m_nMagnifierSize = 400;
    theApp.m_nMagnifierZoom = 20;
    theApp.m_nMagnifierOption = 0;
    m_window = std::make_unique<QWidget>();
    m_window->resize(400, 300);
    m_view = new QWidget(m_window.get());
    m_view->setGeometry(10, 10, 300, 200);
    m_window->show();
}

void tst_CPropMagn::cleanup()
{
    // Deleting the window also deletes m_view and any widgets still parented to the window.
    m_window.reset();
}

// Returns the radio labels in the order of m_radios, which is the order the sheet shows them.
QStringList tst_CPropMagn::Texts(const CMagnPage& page)
{
    QStringList texts;
    for (const QRadioButton* radio : page.m_radios)
        texts << radio->text();
    return texts;
}

// Returns the index of the first checked radio, or -1 when none is checked, as the "other shape
// checks none" row expects.
int tst_CPropMagn::Checked(const CMagnPage& page)
{
    for (size_t i = 0; i < page.m_radios.size(); ++i)
        if (page.m_radios[i]->isChecked())
            return int(i);
    return -1;
}

void tst_CPropMagn::sizeTable_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("radio");
    QTest::addColumn<int>("back"); // the size the radio gives
    // Each row is size 100·(i+1), radio i, and the same size back; for example 400 gives radio 3,
    // and radio 3 gives 400.
    for (int i = 0; i < 6; ++i)
        QTest::addRow("%d", 100 * (i + 1)) << 100 * (i + 1) << i << 100 * (i + 1);
    // A size outside the table falls to radio 0, which gives 100, so 450 comes back as 100, and so
    // does 0.
    QTest::newRow("other size") << 450 << 0 << 100;
    QTest::newRow("zero") << 0 << 0 << 100;
}

void tst_CPropMagn::sizeTable()
{
    QFETCH(int, size);
    QFETCH(int, radio);
    QFETCH(int, back);
    QCOMPARE(MagnifierSizeRadio(size), radio);
    QCOMPARE(MagnifierSizeFromRadio(radio), back);
    // Radio indices out of range, below or above, give 100, the same as radio 0.
    QCOMPARE(MagnifierSizeFromRadio(-1), 100);
    QCOMPARE(MagnifierSizeFromRadio(6), 100);
}

void tst_CPropMagn::zoomTable_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("radio");
    QTest::addColumn<int>("back");
    // Zooms 18, 20, 25 and 30 map to radios 0 to 3, and back.
    QTest::newRow("18") << 18 << 0 << 18;
    QTest::newRow("20, the start value") << 20 << 1 << 20;
    QTest::newRow("25") << 25 << 2 << 25;
    QTest::newRow("30") << 30 << 3 << 30;
    // Unlike the size table, an unknown zoom falls to radio 1, so 40 comes back as 20, not 18.
    QTest::newRow("other zoom") << 40 << 1 << 20;
    QTest::newRow("zero") << 0 << 1 << 20;
}

void tst_CPropMagn::zoomTable()
{
    QFETCH(int, zoom);
    QFETCH(int, radio);
    QFETCH(int, back);
    QCOMPARE(MagnifierZoomRadio(zoom), radio);
    QCOMPARE(MagnifierZoomFromRadio(radio), back);
    // An out-of-range radio gives 18, radio 0's value, even though an unknown zoom selects radio
    // 1.
    QCOMPARE(MagnifierZoomFromRadio(-1), 18);
    QCOMPARE(MagnifierZoomFromRadio(4), 18);
}

void tst_CPropMagn::sheetHasThreePagesOfRadios()
{
    CPropMagn sheet("Magnifying Glass Properties", m_window.get(), 1);
    QCOMPARE(sheet.windowTitle(), QStringLiteral("Magnifying Glass Properties"));
    QVERIFY(sheet.isWindow());
    QCOMPARE(sheet.m_tabs->count(), 3);
    QCOMPARE(sheet.m_tabs->tabText(0), QStringLiteral("Size"));
    QCOMPARE(sheet.m_tabs->tabText(1), QStringLiteral("Zoom"));
    QCOMPARE(sheet.m_tabs->tabText(2), QStringLiteral("Shape"));
    // With 1 as the third constructor argument, this sheet is expected to open on tab 1, the zoom
    // page.
    QCOMPARE(sheet.m_tabs->currentWidget(), &sheet.m_pageZoom);
    QCOMPARE(Texts(sheet.m_pageSize), QStringList({"100", "200", "300", "400", "500", "600"}));
    // The zoom labels are not the zoom values
    QCOMPARE(Texts(sheet.m_pageZoom), QStringList({"100", "120", "150", "180"}));
    QCOMPARE(Texts(sheet.m_pageShape), QStringList({"Rectangular", "Round"}));
    QCOMPARE(sheet.m_pageSize.m_radios[3]->objectName(), QStringLiteral("1006"));
    QCOMPARE(sheet.m_pageShape.m_group->objectName(), QStringLiteral("1068"));
    QCOMPARE(sheet.m_pageSize.m_nTemplateId, 164);
    QCOMPARE(sheet.m_pageZoom.m_nTemplateId, 165);
    QCOMPARE(sheet.m_pageShape.m_nTemplateId, 163);
    // OK and Cancel, no Apply
    QStringList buttons;
    // findChildren collects every push button. Sorting the texts makes the check independent of
    // creation order.
    for (const QPushButton* button : sheet.findChildren<QPushButton*>())
        buttons << button->text();
    buttons.sort();
    QCOMPARE(buttons, QStringList({"Cancel", "OK"}));
    // This checks only the family the sheet asks for. The test below checks, through QFontInfo,
    // the family actually resolved.
    QCOMPARE(sheet.font().family(), QStringLiteral("Liberation Sans"));
}

// The sheet as a view opens it is wide enough for its title bar to show the caption whole, bold
// in the dialog font (what the face of the title bar's font maps to) and in the system's title
// font, beside an icon and three buttons of the 18-pixel title bar (20 pixels each with their
// gaps)
void tst_CPropMagn::captionFitsTheTitleBar()
{
    QPointer<CPropMagn> sheet = CPropMagn::OpenMagnifierSettings(m_view);
    QVERIFY(QTest::qWaitForWindowExposed(sheet));
    const QString caption = sheet->windowTitle();
    QCOMPARE(caption, QStringLiteral("Magnifying Glass Properties"));
    // QFontInfo reports the font really matched, so this fails where that family is not installed.
    QCOMPARE(QFontInfo(sheet->font()).family(), QStringLiteral("Liberation Sans"));
    // font is taken by value, so setBold changes only the copy used for measuring.
    for (QFont font : {sheet->font(), QFontDatabase::systemFont(QFontDatabase::TitleFont)}) {
        font.setBold(true);
        // For example, a caption 200 pixels wide in bold needs 200 + 80 = 280 pixels for the icon
        // and three buttons.
        const int needed = QFontMetrics(font).horizontalAdvance(caption) + 4 * 20;
        QVERIFY2(needed <= sheet->width(), qPrintable(QStringLiteral("%1 needs %2 pixels, the sheet is %3")
                                                          .arg(font.toString()).arg(needed).arg(sheet->width())));
    }
    sheet->reject();
    // QTRY_VERIFY waits for the event loop: the QPointer clears only once the closed sheet has
    // been deleted.
    QTRY_VERIFY(sheet.isNull());
}

void tst_CPropMagn::opensWithTheMagnifiersValues_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<int>("shapeRadio");
    QTest::addColumn<int>("sizeRadio");
    QTest::addColumn<int>("zoomRadio");
    QTest::newRow("start values") << 0 << 400 << 20 << 0 << 3 << 1;
    QTest::newRow("round 600 at 18") << 1 << 600 << 18 << 1 << 5 << 0;
    QTest::newRow("100 at 30") << 0 << 100 << 30 << 0 << 0 << 3;
    // 450 and 22 are not in the tables, so the sheet checks the fallback radios, 0 for size and 1
    // for zoom.
    QTest::newRow("other size and zoom") << 0 << 450 << 22 << 0 << 0 << 1;
    // Shape 5 matches neither shape radio, so none is checked.
    QTest::newRow("other shape checks none") << 5 << 200 << 25 << -1 << 1 << 2;
}

void tst_CPropMagn::opensWithTheMagnifiersValues()
{
    QFETCH(int, shape);
    QFETCH(int, size);
    QFETCH(int, zoom);
    // Puts the row's values into the view's magnifier before the sheet opens. The sheet must read
    // them from there, not from theApp's 400, 20, 0.
    CImageWnd::GetMagnifierWindow(m_view)->SetMagnifierSettings(shape, size, zoom, 0);
    QPointer<CPropMagn> sheet = CPropMagn::OpenMagnifierSettings(m_view);
    QVERIFY(sheet->isVisible());
    // QTEST compares against the named column of the current row.
    QTEST(Checked(sheet->m_pageShape), "shapeRadio");
    QTEST(Checked(sheet->m_pageSize), "sizeRadio");
    QTEST(Checked(sheet->m_pageZoom), "zoomRadio");
    sheet->reject();
    QTRY_VERIFY(sheet.isNull());
}

void tst_CPropMagn::okGivesTheChoiceToMagnifierAndApplication()
{
    // No magnifier yet: the sheet makes it, and the shape chosen holds for the first lens
    QVERIFY(g_wndMagnifier.isNull());
    QPointer<CPropMagn> sheet = CPropMagn::OpenMagnifierSettings(m_view);
    // Opening the sheet creates the global magnifier but leaves it hidden.
    QVERIFY(g_wndMagnifier);
    QVERIFY(g_wndMagnifier->isHidden());
    // The sheet is parented to the view's top-level window, not to the view, and it blocks the
    // whole application.
    QCOMPARE(sheet->parentWidget(), m_window.get());
    QCOMPARE(sheet->windowModality(), Qt::ApplicationModal);
    sheet->m_pageShape.m_radios[1]->click();   // "Round"
    sheet->m_pageSize.m_radios[4]->click();    // "500"
    sheet->m_pageZoom.m_radios[2]->click();    // "150": zoom 25
    // A real mouse click on OK, so the button's own signal path is tested, not just accept().
    QTest::mouseClick(sheet->m_btnOK, Qt::LeftButton);
    QTRY_VERIFY(sheet.isNull());

    int shape = 0;
    int size = 0;
    int zoom = 0;
    g_wndMagnifier->GetMagnifierSettings(&shape, &size, &zoom);
    QCOMPARE(shape, 1);
    QCOMPARE(size, 500);
    QCOMPARE(zoom, 25);
    // OK writes the choice both to the magnifier and to theApp, replacing the values init set.
    QCOMPARE(g_wndMagnifier->m_nOption, 1);
    QCOMPARE(theApp.m_nMagnifierSize, 500);
    QCOMPARE(theApp.m_nMagnifierZoom, 25);
    QCOMPARE(theApp.m_nMagnifierOption, 1);
    // The next placement over a view keeps the choice
    g_wndMagnifier->InitMembers(m_view);
    QCOMPARE(g_wndMagnifier->m_nShape, 1);
    QCOMPARE(g_wndMagnifier->m_nSize, 500);
}

void tst_CPropMagn::cancelChangesNothing()
{
    CImageWnd* magnifier = CImageWnd::GetMagnifierWindow(m_view);
    // The fourth argument is read back below as the option, 2.
    magnifier->SetMagnifierSettings(0, 300, 30, 2);
    QPointer<CPropMagn> sheet = CPropMagn::OpenMagnifierSettings(m_view);
    sheet->m_pageShape.m_radios[1]->click();
    sheet->m_pageSize.m_radios[0]->click();
    sheet->m_pageZoom.m_radios[0]->click();
    QTest::mouseClick(sheet->m_btnCancel, Qt::LeftButton);
    QTRY_VERIFY(sheet.isNull());
    // shape starts at -1 rather than 0, so a call that left it unset cannot pass as shape 0.
    int shape = -1;
    int size = 0;
    int zoom = 0;
    magnifier->GetMagnifierSettings(&shape, &size, &zoom);
    QCOMPARE(shape, 0);
    QCOMPARE(size, 300);
    QCOMPARE(zoom, 30);
    QCOMPARE(magnifier->m_nOption, 2);
    // theApp is expected to hold 300, 30 and 2, not init's values. So those come from the values
    // set on the magnifier above, and Cancel leaves them as they were.
    QCOMPARE(theApp.m_nMagnifierSize, 300);
    QCOMPARE(theApp.m_nMagnifierZoom, 30);
    QCOMPARE(theApp.m_nMagnifierOption, 2);
}

QTEST_MAIN(tst_CPropMagn)
#include "tst_CPropMagn.moc"
