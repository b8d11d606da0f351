/*
 * Shows the board in a scroll area and scales it by giving its direct children new geometry and
 * fonts. Resizing, the wheel and the shortcuts all end in apply(), which works from design values
 * noted before the first scaling, so rounding does not build up from one zoom to the next.
 * setBoard() must come first, since apply() does nothing without a board. While fitting is on,
 * each resize recomputes the factor; a chosen zoom turns it off.
 */
#include "dashboard/BoardView.h"

#include "dashboard/TLabel.h"

#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QResizeEvent>
#include <QShortcut>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace lumeto::dashboard {

namespace {

// Pixel sizes are whole numbers, so a scaled one is turned into points: 13 px at zoom 1.5 and 96
// dpi gives 13 * 1.5 * 72 / 96 = 14.625 points. A font set in points is just multiplied.
QFont scaledFont(const QFont& design, qreal zoom, int dpi) {
    if (zoom == 1.0)
        return design;
    QFont f = design;
    // Fractional sizes, so that every text keeps its share of the board.
    if (design.pixelSize() > 0)
        f.setPointSizeF(design.pixelSize() * zoom * 72.0 / dpi);
    else
        f.setPointSizeF(design.pointSizeF() * zoom);
    return f;
}

// Rounds the edges, not the width, so neighbours that touch still touch. At 1.5 a rectangle at 1
// with width 1 runs from 2 to 3, and its neighbour at 2 starts at 3. Nothing shrinks below one
// pixel.
QRect scaledRect(const QRect& r, qreal zoom) {
    const int left = int(std::lround(r.left() * zoom));
    const int top = int(std::lround(r.top() * zoom));
    const int right = int(std::lround((r.left() + r.width()) * zoom));
    const int bottom = int(std::lround((r.top() + r.height()) * zoom));
    return {left, top, std::max(1, right - left), std::max(1, bottom - top)};
}

} // namespace

BoardView::BoardView(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(false);
}

BoardView::~BoardView() = default;

void BoardView::setBoard(QWidget* board, QSize designSize) {
    board_ = board;
    design_ = designSize;
    // These entries are keyed by the old board's widgets, which setWidget() deletes below.
    designs_.clear();
    zoom_ = 1.0;
    board->setFixedSize(designSize);
    setWidget(board);
    // The fit follows once the view has its size (its first resize).
}

// Notes a widget's design values once. A later call must not overwrite them, because by then the
// geometry and font are already scaled.
void BoardView::remember(QWidget* child) {
    if (designs_.contains(child))
        return;
    const auto* label = qobject_cast<const TLabel*>(child);
    const QRect rect =
        label && !label->designGeometry().isNull() ? label->designGeometry() : child->geometry();
    designs_.insert(child, {rect, child->font(), child->testAttribute(Qt::WA_SetFont)});
}

qreal BoardView::fitZoom() const {
    if (design_.isEmpty())
        return 1.0;
    // Measured inside the frame and not on the viewport, so a scroll bar that comes or goes does
    // not change the fit.
    const QSize room = contentsRect().size();
    const qreal z =
        std::min(qreal(room.width()) / design_.width(), qreal(room.height()) / design_.height());
    // A 2000 x 1000 board in a room of 1000 x 800 gives min(0.5, 0.8) = 0.5, which is raised to
    // 0.7 and leaves the rest to scrolling.
    return std::clamp(z, kMinFit, 1.0);
}

void BoardView::setZoom(qreal zoom) {
    fitting_ = false;
    apply(std::clamp(zoom, kMinZoom, kMaxZoom));
}

void BoardView::zoomIn() {
    setZoom(zoom_ * kStep);
}

void BoardView::zoomOut() {
    setZoom(zoom_ / kStep);
}

void BoardView::fitToWindow() {
    fitting_ = true;
    apply(fitZoom());
}

void BoardView::addShortcuts(QWidget* scope) {
    const auto add = [&](const QKeySequence& keys, void (BoardView::*slot)()) {
        // Anywhere in the window that holds the board, also before a click
        // has put the focus inside the form.
        auto* shortcut = new QShortcut(keys, scope);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, slot);
    };
    // Ctrl+= is Ctrl++ without Shift on most layouts.
    add(QKeySequence(Qt::CTRL | Qt::Key_Equal), &BoardView::zoomIn);
    add(QKeySequence(Qt::CTRL | Qt::Key_Plus), &BoardView::zoomIn);
    add(QKeySequence(Qt::CTRL | Qt::Key_Minus), &BoardView::zoomOut);
    add(QKeySequence(Qt::CTRL | Qt::Key_0), &BoardView::fitToWindow);
}

void BoardView::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    if (fitting_)
        apply(fitZoom());
}

void BoardView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QScrollArea::wheelEvent(event);
        return;
    }
    // Only the sign counts, so one event is one step however far the wheel turned.
    const int steps = event->angleDelta().y();
    if (steps > 0)
        zoomIn();
    else if (steps < 0)
        zoomOut();
    event->accept();
}

void BoardView::apply(qreal zoom) {
    if (!board_ || (zoom == zoom_ && board_->size() == scaledRect({{0, 0}, design_}, zoom).size()))
        return;
    const int dpi = board_->logicalDpiY();
    // The design values must be noted before any font or rectangle changes below.
    remember(board_);
    const auto children = board_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        remember(child);
    zoom_ = zoom;
    board_->setUpdatesEnabled(false);
    // Children without a font of their own inherit this one, so it is set before the loop measures
    // their text.
    board_->setFont(scaledFont(designs_[board_].font, zoom, dpi));
    for (QWidget* child : children) {
        const Design& d = designs_[child];
        if (d.ownFont)
            child->setFont(scaledFont(d.font, zoom, dpi));
        QRect rect = scaledRect(d.rect, zoom);
        // Rounding must not take a text's underline or descent away: a label
        // is at least as high as its font, around the same middle.
        if (qobject_cast<QLabel*>(child)) {
            // With 17 needed and 14 present, the top moves up by 1 and the bottom down by 2.
            const int needed = QFontMetrics(child->font()).height();
            if (rect.height() < needed)
                rect.adjust(0, -(needed - rect.height()) / 2, 0,
                            needed - rect.height() - (needed - rect.height()) / 2);
        }
        if (auto* label = qobject_cast<TLabel*>(child))
            label->setDesignGeometry(rect);
        else
            child->setGeometry(rect);
    }
    board_->setFixedSize(scaledRect({{0, 0}, design_}, zoom).size());
    board_->setUpdatesEnabled(true);
    emit zoomChanged(zoom);
}

} // namespace lumeto::dashboard
