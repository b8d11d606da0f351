/*
 * Draws a text label that can act as a link and that widens beyond a fixed design rectangle when
 * its caption needs more room. Bounds are recomputed from that rectangle, not from the current
 * geometry, so a shorter caption shrinks the label back. With link mode on, a left click or an
 * Enter or Space press emits clicked; other input goes on to QLabel.
 */
#include "dashboard/TLabel.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace lumeto::dashboard {

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setTextFormat(Qt::PlainText);
}

void TLabel::setCaption(const QString& caption) {
    if (caption == text())
        return;
    setText(caption);
    adjustBounds();
}

void TLabel::setDesignGeometry(const QRect& rect) {
    design_ = rect;
    setGeometry(rect);
    adjustBounds();
}

QColor TLabel::fontColor() const {
    return palette().color(QPalette::WindowText);
}

void TLabel::setFontColor(const QColor& color) {
    if (color == fontColor())
        return;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    setPalette(p);
}

void TLabel::setLink(bool link, bool handCursor) {
    link_ = link;
    // Links are reached with Tab and opened with Enter or Space.
    setFocusPolicy(link ? Qt::TabFocus : Qt::NoFocus);
    if (link && handCursor)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TLabel::adjustBounds() {
    // Without a design rectangle, the size set by move and adjustSize stays.
    if (design_.isNull())
        return;
    const int needed = QFontMetrics(font()).horizontalAdvance(text()) + 2;
    const int width = std::max(design_.width(), needed);
    QRect r = design_;
    // QRect::right() is left + width - 1, hence the + 1. With left 100, design width 50 and 70
    // needed, the left edge becomes 149 + 1 - 70 = 80 and the right edge stays at 149.
    if (alignment() & Qt::AlignRight)
        r.setLeft(design_.right() + 1 - width);
    else
        r.setWidth(width);
    if (r != geometry())
        setGeometry(r);
}

void TLabel::mousePressEvent(QMouseEvent* event) {
    if (link_ && event->button() == Qt::LeftButton) {
        pressed_ = true;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void TLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (link_ && pressed_ && event->button() == Qt::LeftButton) {
        // Cleared even when the release falls outside, so a cancelled press cannot complete later.
        pressed_ = false;
        event->accept();
        if (rect().contains(event->position().toPoint()))
            emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

void TLabel::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Auto-repeat is left out so that a held key opens the link once.
    if (link_ && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
        !event->isAutoRepeat()) {
        event->accept();
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void TLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // A frame in the selection colour, plain enough to see on any section.
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::Highlight), 1));
    // A one-pixel pen draws the right and bottom edges just past the rectangle, so it is shrunk by
    // one to stay visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TLabel::focusInEvent(QFocusEvent* event) {
    QLabel::focusInEvent(event);
    update();
}

void TLabel::focusOutEvent(QFocusEvent* event) {
    QLabel::focusOutEvent(event);
    update();
}

} // namespace lumeto::dashboard
