/*
 * Shows one thumbnail item per series key in a single non-wrapping column, draws each through a
 * delegate that centres the picture and puts an elided label under it, and moves a series into a
 * viewport by a drag that the mouse handlers run by hand. A left press on an item arms the drag;
 * moving past the start distance calls BeginDrag, which floats a grab of the selected item over
 * the main window. MoveDrag then follows the pointer, marks the row under it and starts or stops
 * the auto-scroll timer, and the release ends in EndDrag and DropOnView. The double-click path
 * uses ShowItemInView, and both paths share LoadSeriesIntoView.
 */
#include "toolpanes/CDragListCtrl.h"

// Qt
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

// Orvane
#include "state/CAppState.h"
#include "platform/Gdi.h"
#include "platform/LastError.h"
#include "platform/ReportSystemError.h"
#include "state/ToolState.h"
#include "toolpanes/ToolStateDisplay.h"
#include "viewer/CImageWnd.h"
#include "viewer/CMyFrameWnd.h"
#include "viewer/CVantrelView.h"

namespace {

// Vertical pixels between the bottom of the picture and the top of the label line.
constexpr int kLabelGap = 2;

// COLORREF keeps red in the low byte, so 0xFFFF00 gives red 0, green 255, blue 255.
QColor FromColorRef(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Picture centred at the top, label below; the selected label in the list's own colours and
// no highlight over the picture.
class ThumbnailDelegate : public QStyledItemDelegate
{
public:
    explicit ThumbnailDelegate(CDragListCtrl* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }
    // Kept equal to the list's side by SetThumbnailSide; it sizes both the hint and the painted
    // picture.
    int m_nSide = 74;

    // Every item spans the viewport less the spacing on both sides, but is never narrower than the
    // picture plus 4. With a side of 74, a viewport of 120 and spacing 2 the width is max(78, 116)
    // = 116. With a font height of 14 the height is 74 + 2 + 14 + 2 = 92.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        const int width = std::max(m_nSide + 4, m_list->viewport()->width() - 2 * m_list->spacing());
        return QSize(width, m_nSide + kLabelGap + option.fontMetrics.height() + 2);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect r = option.rect;
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        // Horizontally centred in the item rectangle: an item 116 wide with a side of 74 starts
        // the picture 21 pixels in.
        const QRect picture(r.left() + (r.width() - m_nSide) / 2, r.top(), m_nSide, m_nSide);
        if (!icon.isNull())
            painter->drawPixmap(picture, icon.pixmap(QSize(m_nSide, m_nSide)));
        const QString text = index.data(Qt::DisplayRole).toString();
        const QFontMetrics& fm = option.fontMetrics;
        // The label line starts one pixel below the picture's last row plus the gap and spans the
        // item's full width.
        const QRect lineBox(r.left(), picture.bottom() + 1 + kLabelGap, r.width(), fm.height());
        const QString shown = fm.elidedText(text, Qt::ElideRight, lineBox.width());
        const int textWidth = fm.horizontalAdvance(shown);
        // The background box hugs the elided text, centred, and is one pixel wider on each side.
        const QRect textBox(lineBox.left() + (lineBox.width() - textWidth) / 2 - 1, lineBox.top(), textWidth + 2, lineBox.height());
        const bool selected = option.state & QStyle::State_Selected;
        if (selected)
            painter->fillRect(textBox, FromColorRef(m_list->m_crSelectedBack));
        // Unselected labels are always white on the black base set in the constructor, whatever
        // the palette says.
        painter->setPen(selected ? FromColorRef(m_list->m_crSelectedText) : QColor(Qt::white));
        painter->drawText(lineBox, Qt::AlignHCenter | Qt::AlignTop, shown);
    }

private:
    CDragListCtrl* m_list;
};

} // namespace

CDragListCtrl::CDragListCtrl(QWidget* parent)
    : QListWidget(parent)
{
    // The list owns the delegate as its Qt parent; SetThumbnailSide relies on this delegate type
    // when it casts itemDelegate().
    setItemDelegate(new ThumbnailDelegate(this));
    setViewMode(QListView::IconMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    // Qt's own drag is switched off and the items are static; the mouse handlers below run the
    // drag themselves.
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::NoDragDrop);
    // Uniform sizes let the view take one size hint for all rows, which is why side and width
    // changes are followed by doItemsLayout.
    setUniformItemSizes(true);
    setSpacing(2);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::Text, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
}

CDragListCtrl::~CDragListCtrl()
{
    KillScrollTimer();
    // Deleting the floating label also clears the QPointer, so IsDragging turns false.
    delete m_pDragImage.data();
}

void CDragListCtrl::SetThumbnailSide(int nSide)
{
    // A side below 1 is raised to 1.
    m_nSide = std::max(1, nSide);
    setIconSize(QSize(m_nSide, m_nSide));
    static_cast<ThumbnailDelegate*>(itemDelegate())->m_nSide = m_nSide;
    // Forces the views to ask the delegate again for the size cached under uniform item sizes.
    doItemsLayout();
}

QListWidgetItem* CDragListCtrl::AddThumbnail(int nKeyIndex, const QImage& picture, const QString& strLabel)
{
    // The pixmap is made from the QImage here, so this must run on the UI thread.
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(picture)), strLabel);
    item->setData(KeyIndexRole, nKeyIndex);
    // Tooltips keep at most the first 79 characters of the label.
    item->setToolTip(strLabel.left(79));
    addItem(item);
    return item;
}

QListWidgetItem* CDragListCtrl::SetThumbnail(int nKeyIndex, const QImage& picture, const QString& strLabel)
{
    // Returns null and leaves the list unchanged when no item carries this key.
    QListWidgetItem* item = ItemOfKey(nKeyIndex);
    if (!item)
        return nullptr;
    item->setIcon(QIcon(QPixmap::fromImage(picture)));
    item->setText(strLabel);
    item->setToolTip(strLabel.left(79));
    return item;
}

QListWidgetItem* CDragListCtrl::ItemOfKey(int nKeyIndex) const
{
    if (nKeyIndex < 0)
        return nullptr;
    // Items are in key order; one per key unless a run was cut short
    QListWidgetItem* at = item(nKeyIndex);
    if (at && KeyIndexOf(at) == nKeyIndex)
        return at;
    for (int row = 0; row < count(); ++row)
        if (KeyIndexOf(item(row)) == nKeyIndex)
            return item(row);
    return nullptr;
}

int CDragListCtrl::KeyIndexOf(const QListWidgetItem* item)
{
    if (!item)
        return -1;
    bool ok = false;
    // Data that is absent or not an integer yields -1, like a null item.
    const int index = item->data(KeyIndexRole).toInt(&ok);
    return ok ? index : -1;
}

void CDragListCtrl::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    // The delegate's width follows the viewport width, so a resize must re-run the layout for the
    // cached size to change.
    doItemsLayout();
}

// --- Drag by hand -----------------------------------------------------------------------------

void CDragListCtrl::mousePressEvent(QMouseEvent* event)
{
    try {
        // Presses during a drag never reach QListWidget, so the selection cannot change under the
        // dragged picture.
        if (IsDragging()) {
            // The right button cancels; the left one does nothing while dragging
            if (event->button() == Qt::RightButton)
                EndDrag(false, QPoint());
            event->accept();
            return;
        }
        // Only a left press that lands on an item can start a drag; the base handler after this
        // still selects the item.
        m_bPressOnItem = event->button() == Qt::LeftButton && itemAt(event->position().toPoint());
        m_ptPress = event->position().toPoint();
        QListWidget::mousePressEvent(event);
    } catch (...) {
        ReportSystemError(GetLastError(), "CDragListCtrl::OnLButtonDown");
    }
}

void CDragListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    try {
        const QPoint pos = event->position().toPoint();
        if (IsDragging()) {
            MoveDrag(viewport()->mapToGlobal(pos));
            event->accept();
            return;
        }
        if (m_bPressOnItem && (event->buttons() & Qt::LeftButton)
            && (pos - m_ptPress).manhattanLength() >= QApplication::startDragDistance()) {
            // Cleared before trying, so a drag that fails to begin is not retried on every later
            // move of the same press.
            m_bPressOnItem = false;
            if (BeginDrag(pos)) {
                MoveDrag(viewport()->mapToGlobal(pos));
                event->accept();
                return;
            }
        }
        // Without a drag, auto-scroll has no reason to run.
        KillScrollTimer();
        QListWidget::mouseMoveEvent(event);
    } catch (...) {
        ReportSystemError(GetLastError(), "CDragListCtrl::OnMouseMove");
    }
}

void CDragListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    try {
        m_bPressOnItem = false;
        if (IsDragging()) {
            // Only a left release drops; releasing another button leaves the drag running.
            if (event->button() == Qt::LeftButton)
                EndDrag(true, viewport()->mapToGlobal(event->position().toPoint()));
            event->accept();
            return;
        }
        QListWidget::mouseReleaseEvent(event);
    } catch (...) {
        ReportSystemError(GetLastError(), "CDragListCtrl::OnLButtonUp");
    }
}

void CDragListCtrl::keyPressEvent(QKeyEvent* event)
{
    // Up and Down are swallowed, so the keyboard never moves the current row.
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

bool CDragListCtrl::BeginDrag(QPoint pos)
{
    m_nPrevDropIndex = -1;
    m_bPrevDropSelected = false;
    m_anDragIndexes.clear();
    // With single selection this gathers at most one key index.
    for (int row = 0; row < count(); ++row)
        if (item(row)->isSelected())
            m_anDragIndexes << KeyIndexOf(item(row));
    if (m_anDragIndexes.isEmpty())
        return false;

    // The drag picture: the selected items as the list shows them, over the main window
    QRect bounds;
    for (int row = 0; row < count(); ++row)
        if (item(row)->isSelected())
            bounds |= visualItemRect(item(row));
    if (bounds.isEmpty())
        bounds = QRect(0, 0, 80, 70);
    QWidget* host = window();
    const QPixmap picture = viewport()->grab(bounds);
    if (!host || picture.isNull())
        return false;
    // Any picture left from an earlier drag is removed before the new one is made.
    delete m_pDragImage.data();
    auto* label = new QLabel(host);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFocusPolicy(Qt::NoFocus);
    label->setPixmap(picture);
    // The grab is in device pixels; dividing by the ratio gives the label its size in logical
    // pixels.
    label->resize(picture.size() / picture.devicePixelRatio());
    // Keeps the picture at the same offset under the pointer as the items had at the moment the
    // drag started.
    m_ptHotSpot = pos - bounds.topLeft();
    m_pDragImage = label;
    label->show();
    label->raise();
    return true;
}

void CDragListCtrl::MoveDrag(QPoint globalPos)
{
    if (!m_pDragImage)
        return;
    if (QWidget* host = m_pDragImage->parentWidget())
        m_pDragImage->move(host->mapFromGlobal(globalPos) - m_ptHotSpot);
    // Raising on every move keeps the picture over siblings shown since the drag began.
    m_pDragImage->raise();

    // Over the list: the item at that height becomes the drop target
    const QPoint pos = viewport()->mapFromGlobal(globalPos);
    const QRect client = viewport()->rect();
    if (pos.y() >= 0 && pos.y() < client.height() && pos.x() >= 0 && pos.x() < client.width()) {
        for (int row = 0; row < count(); ++row) {
            const QRect r = visualItemRect(item(row));
            // Only the vertical span is tested; the first row whose span holds the pointer becomes
            // the target.
            if (pos.y() >= r.top() && pos.y() <= r.bottom()) {
                SelectDropTarget(row);
                break;
            }
        }
    }
    // Direction 1 is above the viewport and 2 below it; going from one to the other passes through
    // the viewport, which stops the timer, so the new direction is taken when it restarts.
    if (pos.y() < client.top())
        SetScrollTimer(1);
    else if (pos.y() > client.bottom())
        SetScrollTimer(2);
    else
        KillScrollTimer();
}

void CDragListCtrl::EndDrag(bool bDrop, QPoint globalPos)
{
    KillScrollTimer();
    // The picture and the timer are gone before the drop runs, so a drop that shows a dialog or
    // throws leaves no drag behind.
    delete m_pDragImage.data();
    m_pDragImage = nullptr;
    if (bDrop)
        DropOnView(globalPos);
}

void CDragListCtrl::SelectDropTarget(int nRow)
{
    // Out of range rows are ignored, so auto-scroll stops moving the target at the first and last
    // rows.
    if (nRow < 0 || nRow >= count())
        return;
    RestorePrevDropItemState();
    m_nPrevDropIndex = nRow;
    // The row's own selection is remembered so RestorePrevDropItemState can put it back when the
    // target moves on.
    m_bPrevDropSelected = item(nRow)->isSelected();
    setCurrentRow(nRow, QItemSelectionModel::ClearAndSelect);
    m_nDropIndex = nRow;
    viewport()->update();
}

void CDragListCtrl::RestorePrevDropItemState()
{
    if (m_nPrevDropIndex >= 0 && m_nPrevDropIndex < count())
        item(m_nPrevDropIndex)->setSelected(m_bPrevDropSelected);
}

void CDragListCtrl::SetScrollTimer(int nDirection)
{
    // A running timer is not restarted, so its period is not reset by each mouse move.
    if (!m_scrollTimer.isActive()) {
        m_scrollTimer.start(kScrollPeriodMs, this);
        m_nScrollDirection = nDirection;
    }
}

void CDragListCtrl::KillScrollTimer()
{
    m_scrollTimer.stop();
    m_nScrollDirection = 0;
}

void CDragListCtrl::timerEvent(QTimerEvent* event)
{
    // QListWidget uses timers of its own; only the auto-scroll timer is handled here.
    if (event->timerId() != m_scrollTimer.timerId()) {
        QListWidget::timerEvent(event);
        return;
    }
    try {
        // A tick that arrives after the drag ended only stops the timer.
        if (!IsDragging()) {
            KillScrollTimer();
            return;
        }
        if (m_nScrollDirection == 1) {
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub); // one item
            SelectDropTarget(m_nDropIndex - 1);
        } else if (m_nScrollDirection == 2) {
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            SelectDropTarget(m_nDropIndex + 1);
        }
    } catch (...) {
        ReportSystemError(GetLastError(), "CDragListCtrl::OnTimer");
    }
}

// --- Drop and double-click ----------------------------------------------------------------------

void CDragListCtrl::DropOnView(QPoint globalPos)
{
    try {
        // Only the first dragged key is dropped; an index outside the current key list does
        // nothing.
        const int index = m_anDragIndexes.value(0, -1);
        if (index < 0 || index >= theApp.m_astrSeriesKeys.size())
            return;
        CMyFrameWnd* grid = theApp.m_pViewGridFrame;
        // The widget under the pointer in the list's own window (the pointer's position there is
        // exact also where global positions of windows are not); nothing when another window
        // lies over that point or the point is outside
        QWidget* top = window();
        const QPoint local = top ? top->mapFromGlobal(globalPos) : QPoint();
        QWidget* over = QApplication::topLevelAt(globalPos);
        // Nothing happens when the point is outside the list's window or a different top-level
        // window is the one under the pointer.
        if (!top || !top->rect().contains(local) || (over && over != top))
            return;
        // childAt returns the deepest child, so the drop works only when that widget is the view
        // itself and not a widget inside it.
        QWidget* target = top->childAt(local);
        if (!grid || !target || target == this || target == viewport())
            return;
        auto* view = qobject_cast<CVantrelView*>(target);
        if (!view)
            return;
        // Outside series layout the series goes into every pane, not only the one under the
        // pointer.
        if (!grid->m_bSeriesLayout) {
            // Stops every loop of the grid before it loads
            grid->LoadSeriesIntoViews(theApp.GetSeriesKey(index));
            return;
        }
        // The loop reads the view's image and series records: it ends before they change
        view->StopCine();
        // The view under the pointer becomes the active one before its series is replaced.
        grid->SetActiveView(view);
        LoadSeriesIntoView(view, index);
    } catch (...) {
        ReportSystemError(GetLastError(), "CDragListCtrl::DropOnView");
    }
}

void CDragListCtrl::ShowItemInView(int nIndex)
{
    try {
        if (nIndex < 0 || nIndex >= theApp.m_astrSeriesKeys.size())
            return;
        CMyFrameWnd* grid = theApp.m_pViewGridFrame;
        // Unlike a drop, a double-click needs a selected viewport even when the series fills every
        // pane.
        CVantrelView* view = grid ? grid->GetSelectedView() : nullptr;
        if (!view)
            return;
        if (!grid->m_bSeriesLayout) {
            grid->LoadSeriesIntoViews(theApp.GetSeriesKey(nIndex));
            return;
        }
        view->StopCine();
        LoadSeriesIntoView(view, nIndex);
    } catch (...) {
        ReportSystemError(GetLastError(), "CDragListCtrl::ShowItemInView");
    }
}

void CDragListCtrl::LoadSeriesIntoView(CVantrelView* view, int nIndex)
{
    CMyFrameWnd* grid = theApp.m_pViewGridFrame;
    if (!view || !grid)
        return;
    // The magnifier is laid over this view again; pan ends
    const BYTE magnifier = g_bMagnifierMode;
    if (magnifier && g_wndMagnifier)
        g_wndMagnifier->DeleteMagnifier();
    g_bMagnifierMode = 0;
    g_bPanMode = 0;
    view->m_bMouseDown = FALSE;
    g_bMagnifierMode = magnifier;
    if (magnifier)
        view->CreateMagnifierWindow();
    // Pan may have been the only tool: the buttons follow the state
    FallBackToDefaultTool();
    SyncToolButtons();

    // After the view is loaded, the list's selection moves to the item of that series and focus
    // goes to the view.
    grid->LoadKeyIntoView(view, theApp.GetSeriesKey(nIndex));
    if (QListWidgetItem* item = ItemOfKey(nIndex))
        setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    view->setFocus(Qt::OtherFocusReason);
}
