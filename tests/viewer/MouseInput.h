#pragma once
// The left mouse button on a widget, sent as the window system delivers it: presses, moves with
// the button held, releases, clicks and drags, at widget pixels.

// Qt
#include <QApplication>
#include <QList>
#include <QMouseEvent>
#include <QPoint>
#include <QTest>
#include <QWidget>

namespace MouseInput {

inline void Send(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

inline void Press(QWidget* w, QPoint p)
{
    Send(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
}

inline void Move(QWidget* w, QPoint p, Qt::MouseButtons held = Qt::LeftButton)
{
    Send(w, QEvent::MouseMove, p, Qt::NoButton, held);
}

inline void Release(QWidget* w, QPoint p)
{
    Send(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

inline void ClickAt(QWidget* w, QPoint p)
{
    Press(w, p);
    Release(w, p);
}

/// Pressed at the first point, moved through the others, released at the last.
inline void Drag(QWidget* w, const QList<QPoint>& points)
{
    Press(w, points.front());
    for (qsizetype i = 1; i < points.size(); ++i)
        Move(w, points[i]);
    Release(w, points.back());
}

/// From `from` to `to` by way of the point halfway.
inline void Drag(QWidget* w, QPoint from, QPoint to)
{
    Drag(w, {from, (from + to) / 2, to});
}

/// A click on a button, and what it posted handled.
inline void Click(QWidget* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
}

} // namespace MouseInput
