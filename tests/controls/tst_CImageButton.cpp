// Qt
#include <QtTest>

// Orvane
#include "controls/CImageButton.h"
#include "platform/CxImage.h"

namespace {

// The Reset button's skins of the tool bar
constexpr UINT kNormal = 312, kPressed = 313, kHover = 311;

// Converting to RGB32 first lets pixels of images held in different formats compare equal; for a
// 40 by 40 image the pixel read is (20,20).
QRgb Centre(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32).pixel(image.width() / 2, image.height() / 2);
}

// What the widget actually paints, taken through grab.
QRgb Shown(CImageButton& button)
{
    return Centre(button.grab().toImage());
}

QRgb Picture(const CxImage* image)
{
    return Centre(image->GetQImage());
}

// The whole button shows exactly this picture
bool ShowsPicture(CImageButton& button, const CxImage* image)
{
    // QImage equality needs equal size as well as equal pixels, so this holds only when the stored
    // picture has the widget's exact size.
    return button.grab().toImage().convertToFormat(QImage::Format_RGB32)
        == image->GetQImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class tst_CImageButton : public QObject
{
    Q_OBJECT
private slots:
    void resamplesPicturesToItsSize_data();
    void resamplesPicturesToItsSize();
    void picturesOfTheStatesDiffer();
    void showsStatePictures();
    void checkedButtonStaysPressed();
    void missingResourcePaintsNothing();
    void postsOneCommandPerClick();
    void postsTwoCommandsPerDoubleClick();
    void releaseAwayFromTheButtonStillPosts();
    void commandArrivesAfterTheRelease();
    void disabledButtonShowsItsNormalPicture_data();
    void disabledButtonShowsItsNormalPicture();
    void enabledAgainUnderThePointerLightsUp();
};

// Each of the middle rows differs from the pictures' own 40 by 40 in one dimension only, so a
// resample must happen when either width or height is off, and also when growing.
void tst_CImageButton::resamplesPicturesToItsSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("the pictures' own size") << QSize(40, 40);
    QTest::newRow("right width, wrong height") << QSize(40, 29);
    QTest::newRow("wrong width, right height") << QSize(37, 40);
    QTest::newRow("larger") << QSize(60, 60);
}

void tst_CImageButton::resamplesPicturesToItsSize()
{
    QFETCH(QSize, size);
    // The constructor's number is the id the Command signal carries, as postsOneCommandPerClick
    // checks.
    CImageButton button(1142);
    button.resize(size);
    button.SetImages(kNormal, kPressed, kHover);
    // SetImages is called after resize, and each of the three pictures must exist, be valid and
    // match the widget's size.
    for (const CxImage* image : {button.m_pImgNormal, button.m_pImgPressed, button.m_pImgHover}) {
        QVERIFY(image);
        QVERIFY(image->IsValid());
        QCOMPARE(QSize(int(image->GetWidth()), int(image->GetHeight())), size);
    }
}

void tst_CImageButton::picturesOfTheStatesDiffer()
{
    CImageButton button(1142);
    button.resize(40, 40);
    button.SetImages(kNormal, kPressed, kHover);
    const QImage normal = button.m_pImgNormal->GetQImage();
    // The three pictures differ pairwise, which the centre-pixel checks of the other tests rely on
    // to tell the states apart.
    QVERIFY(normal != button.m_pImgPressed->GetQImage());
    QVERIFY(normal != button.m_pImgHover->GetQImage());
    QVERIFY(button.m_pImgPressed->GetQImage() != button.m_pImgHover->GetQImage());
}

void tst_CImageButton::showsStatePictures()
{
    QWidget top;
    top.resize(200, 100);
    CImageButton button(1142, &top);
    button.setGeometry(50, 30, 40, 40);
    button.SetImages(kNormal, kPressed, kHover);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    QCOMPARE(Shown(button), Picture(button.m_pImgNormal));

    QTest::mouseMove(&button, QPoint(20, 20));
    // Pointer events arrive through the event loop, hence QTRY; state 2 is hover, with tracking on
    // while the pointer is inside.
    QTRY_COMPARE(button.m_nState, 2);
    QVERIFY(button.m_bTracking);
    QCOMPARE(Shown(button), Picture(button.m_pImgHover));

    // (5,5) of the parent lies outside the button at (50,30), so the button goes back to state 0
    // and stops tracking.
    QTest::mouseMove(&top, QPoint(5, 5));
    QTRY_COMPARE(button.m_nState, 0);
    QVERIFY(!button.m_bTracking);
    QCOMPARE(Shown(button), Picture(button.m_pImgNormal));

    // The owner checks it
    button.m_bChecked = TRUE;
    // Setting state 1 directly shows the pressed picture after a repaint.
    button.m_nState = 1;
    button.update();
    QCOMPARE(Shown(button), Picture(button.m_pImgPressed));
}

void tst_CImageButton::checkedButtonStaysPressed()
{
    QWidget top;
    top.resize(200, 100);
    CImageButton button(1143, &top);
    button.setGeometry(50, 30, 40, 40);
    button.SetImages(303, 304, 302);
    // A checked toggle button keeps state 1 and the pressed picture both when the pointer enters
    // and when it leaves; only tracking changes.
    button.m_bToggle = TRUE;
    button.m_bChecked = TRUE;
    button.m_nState = 1;
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    QTest::mouseMove(&button, QPoint(20, 20));
    QTRY_VERIFY(button.m_bTracking);
    QCOMPARE(button.m_nState, 1);
    QCOMPARE(Shown(button), Picture(button.m_pImgPressed));
    QTest::mouseMove(&top, QPoint(5, 5));
    QTRY_VERIFY(!button.m_bTracking);
    QCOMPARE(button.m_nState, 1);
    QCOMPARE(Shown(button), Picture(button.m_pImgPressed));
}

void tst_CImageButton::missingResourcePaintsNothing()
{
    // The parent's red shows through a state without a picture
    QWidget top;
    top.setAutoFillBackground(true);
    QPalette pal = top.palette();
    pal.setColor(QPalette::Window, Qt::red);
    top.setPalette(pal);
    top.resize(100, 100);
    CImageButton button(1, &top);
    button.setGeometry(10, 10, 40, 40);
    // Ids 9999 and 9998 load nothing: the normal picture object still exists but is invalid.
    button.SetImages(9999, kPressed, 9998);
    QVERIFY(button.m_pImgNormal && !button.m_pImgNormal->IsValid());
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    const QImage shot = top.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // (30,30) of the parent is the centre of the button placed at (10,10) and sized 40 by 40.
    QCOMPARE(QColor(shot.pixel(30, 30)), QColor(Qt::red));
}

void tst_CImageButton::postsOneCommandPerClick()
{
    CImageButton button(1135);
    button.resize(40, 40);
    QSignalSpy spy(&button, &CImageButton::Command);
    QTest::mouseClick(&button, Qt::LeftButton);
    // The click's Command is queued, so it is not there yet when mouseClick returns; QTRY then
    // runs the event loop until it arrives.
    QCOMPARE(spy.count(), 0); // posted, not yet delivered
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 1135);
    QTest::mouseClick(&button, Qt::RightButton);
    // The short wait lets anything queued by the right click be delivered before the count is
    // checked.
    QTest::qWait(20);
    QCOMPARE(spy.count(), 1); // the right button posts nothing
}

void tst_CImageButton::postsTwoCommandsPerDoubleClick()
{
    CImageButton button(1135);
    button.resize(40, 40);
    QSignalSpy spy(&button, &CImageButton::Command);
    // What a double-click delivers: press, release, double-click, release
    QTest::mousePress(&button, Qt::LeftButton);
    QTest::mouseRelease(&button, Qt::LeftButton);
    QTest::mouseDClick(&button, Qt::LeftButton);
    QTest::mouseRelease(&button, Qt::LeftButton);
    // The double-click event counts as a second press, so its release posts a second Command; the
    // wait then shows that no third follows.
    QTRY_COMPARE(spy.count(), 2);
    QTest::qWait(20);
    QCOMPARE(spy.count(), 2);
}

void tst_CImageButton::releaseAwayFromTheButtonStillPosts()
{
    CImageButton button(1138);
    button.resize(40, 40);
    QSignalSpy spy(&button, &CImageButton::Command);
    QTest::mousePress(&button, Qt::LeftButton);
    // (200,90) lies far outside the 40 by 40 button, yet the release still posts its Command.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 90));
    QTRY_COMPARE(spy.count(), 1);
}

void tst_CImageButton::commandArrivesAfterTheRelease()
{
    // Made on the heap since it is deleted halfway through the test.
    auto* button = new CImageButton(1141);
    button->resize(40, 40);
    bool releaseDone = false;
    bool arrivedAfter = false;
    // The lambda reads releaseDone at delivery, so arrivedAfter turns true only if Command comes
    // after mouseRelease has returned.
    connect(button, &CImageButton::Command, this, [&] { arrivedAfter = releaseDone; });
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    releaseDone = true;
    QTRY_VERIFY(arrivedAfter);

    // A button gone before the queue runs delivers nothing
    QSignalSpy spy(button, &CImageButton::Command);
    QTest::mouseClick(button, Qt::LeftButton);
    // Deleted while its Command is still queued: nothing must reach the spy, even after the wait.
    delete button;
    QTest::qWait(20);
    QCOMPARE(spy.count(), 0);
}

// When the button is disabled, against what the pointer and the owner did to it before
void tst_CImageButton::disabledButtonShowsItsNormalPicture_data()
{
    QTest::addColumn<QString>("before");
    // In the empty row nothing is done before disabling; the others first hover the button, press
    // it without a release, or check it.
    QTest::newRow("pointer comes to rest on it") << "";
    QTest::newRow("disabled while hovered") << "hover";
    QTest::newRow("disabled while held down") << "hold";
    QTest::newRow("disabled while checked") << "check";
}

void tst_CImageButton::disabledButtonShowsItsNormalPicture()
{
    QFETCH(QString, before);
    QWidget top;
    top.resize(200, 100);
    CImageButton button(1144, &top);
    button.setGeometry(50, 30, 40, 40);
    button.SetImages(309, 310, 308);
    button.m_bToggle = TRUE;
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    QSignalSpy spy(&button, &CImageButton::Command);
    const QPoint middle(20, 20);
    if (before == QLatin1String("hover")) {
        QTest::mouseMove(&button, middle);
        QTRY_VERIFY(ShowsPicture(button, button.m_pImgHover));
    } else if (before == QLatin1String("hold")) {
        QTest::mouseMove(&button, middle);
        // A press with no release: the release comes only after the button is disabled.
        QTest::mousePress(&button, Qt::LeftButton, {}, middle);
    } else if (before == QLatin1String("check")) {
        button.m_bChecked = TRUE;
        button.m_nState = 1;
        QVERIFY(ShowsPicture(button, button.m_pImgPressed));
    }
    // Whatever the state before, disabling shows the normal picture at once.
    button.setEnabled(false);
    QVERIFY(ShowsPicture(button, button.m_pImgNormal));

    // The pointer rests on it, moves over it, presses and releases: still the normal picture
    QTest::mouseMove(&button, middle);
    QTest::mouseMove(&button, middle + QPoint(3, 2));
    QVERIFY(ShowsPicture(button, button.m_pImgNormal));
    // In the hold row the press happened while enabled, so only its release follows; the other
    // rows press and release while disabled.
    if (before == QLatin1String("hold")) {
        QTest::mouseRelease(&button, Qt::LeftButton, {}, middle);
    } else {
        QTest::mousePress(&button, Qt::LeftButton, {}, middle);
        QVERIFY(ShowsPicture(button, button.m_pImgNormal));
        QTest::mouseRelease(&button, Qt::LeftButton, {}, middle);
    }
    QVERIFY(ShowsPicture(button, button.m_pImgNormal));
    // No click, also once the queue has run
    QTest::qWait(20);
    // Not even the release that ends a press begun while enabled posts a Command.
    QCOMPARE(spy.count(), 0);
    // Enabled again under the pointer: the owner's check shows again, else the hover picture
    button.setEnabled(true);
    QVERIFY(ShowsPicture(button, before == QLatin1String("check") ? button.m_pImgPressed : button.m_pImgHover));
}

// Disabled before the pointer came, it lights up when enabled under it, and clicks again
void tst_CImageButton::enabledAgainUnderThePointerLightsUp()
{
    QWidget top;
    top.resize(200, 100);
    CImageButton button(1144, &top);
    button.setGeometry(50, 30, 40, 40);
    button.SetImages(309, 310, 308);
    button.setEnabled(false);
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    QTest::mouseMove(&button, QPoint(20, 20));
    // Disabled from the start, the button shows the normal picture though the pointer is over it.
    QVERIFY(ShowsPicture(button, button.m_pImgNormal));
    button.setEnabled(true);
    // Enabling, without any further pointer move, is expected to bring up the hover picture.
    QVERIFY(ShowsPicture(button, button.m_pImgHover));
    QSignalSpy spy(&button, &CImageButton::Command);
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(20, 20));
    QTRY_COMPARE(spy.count(), 1);
    // Away from it, then enabled: normal
    button.setEnabled(false);
    // (5,5) of the parent lies off the button, so enabling again shows the normal picture.
    QTest::mouseMove(&top, QPoint(5, 5));
    button.setEnabled(true);
    QVERIFY(ShowsPicture(button, button.m_pImgNormal));
}

QTEST_MAIN(tst_CImageButton)
#include "tst_CImageButton.moc"
