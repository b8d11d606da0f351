/*
 * Builds a row of four buttons for moving through records and greys out those that lead nowhere.
 * The constructor draws the icons, wires each click to the navigator's own first, prior, next or
 * last, and starts with everything disabled. The owner must then report the position through
 * setPosition whenever it changes.
 */
#include "detail/RecordNavigator.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace lumeto::detail {

namespace {

// A triangle pointing left or right, with a bar before it for first and last.
QIcon arrowIcon(bool left, bool bar) {
    QPixmap pm(16, 16);
    // A new pixmap has undefined content, so it is cleared before drawing.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x20, 0x20));
    QPainterPath tri;
    if (left) {
        tri.moveTo(11, 3);
        tri.lineTo(11, 13);
        tri.lineTo(5, 8);
    } else {
        tri.moveTo(5, 3);
        tri.lineTo(5, 13);
        tri.lineTo(11, 8);
    }
    tri.closeSubpath();
    p.drawPath(tri);
    // The bar touches the tip of the triangle: x 3 to 5 on the left, 11 to 13 on the right.
    if (bar)
        p.drawRect(left ? QRectF(3, 3, 2, 10) : QRectF(11, 3, 2, 10));
    return QIcon(pm);
}

} // namespace

RecordNavigator::RecordNavigator(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("DBNavigator1"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const char* names[4] = {"nbFirst", "nbPrior", "nbNext", "nbLast"};
    const char* hints[4] = {"Primeiro", "Anterior", "Próximo", "Último"};
    // The order first, prior, next, last is fixed: the icons, the connections and setPosition all
    // go by these indexes.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(names[i]));
        b->setToolTip(QString::fromUtf8(hints[i]));
        b->setAutoRaise(true);
        b->setIcon(arrowIcon(i < 2, i == 0 || i == 3));
        b->setFixedSize(24, 23);
        // A click leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        buttons_[i] = b;
    }
    connect(buttons_[0], &QToolButton::clicked, this, &RecordNavigator::first);
    connect(buttons_[1], &QToolButton::clicked, this, &RecordNavigator::prior);
    connect(buttons_[2], &QToolButton::clicked, this, &RecordNavigator::next);
    connect(buttons_[3], &QToolButton::clicked, this, &RecordNavigator::last);
    setPosition(0, 0);
}

// Records count from 1. At 1 of 5 only the forward pair is enabled, at 5 of 5 only the back pair;
// a single record or an empty table disables all four.
void RecordNavigator::setPosition(int recNo, int count) {
    const bool back = count > 0 && recNo > 1;
    const bool forward = count > 0 && recNo < count;
    buttons_[0]->setEnabled(back);
    buttons_[1]->setEnabled(back);
    buttons_[2]->setEnabled(forward);
    buttons_[3]->setEnabled(forward);
}

} // namespace lumeto::detail
