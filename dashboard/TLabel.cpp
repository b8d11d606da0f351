#include "dashboard/TLabel.h"

#include <QFontMetrics>
#include <QMouseEvent>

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
    if (link && handCursor)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TLabel::adjustBounds() {
    if (design_.isNull())
        return;
    const int needed = QFontMetrics(font()).horizontalAdvance(text()) + 2;
    const int width = std::max(design_.width(), needed);
    QRect r = design_;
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
        pressed_ = false;
        event->accept();
        if (rect().contains(event->position().toPoint()))
            emit clicked();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

} // namespace lumeto::dashboard
