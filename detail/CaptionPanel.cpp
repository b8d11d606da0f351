/*
 * Shows a centred caption in a frame, shortened when it needs too much height, with optional
 * labels in a row at its right. The full text stays in caption_, and fit() derives the drawn text
 * and the tooltip from it. It runs on a new caption and, through the event filter, whenever the
 * caption label is resized.
 */
#include "detail/CaptionPanel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace lumeto::detail {

namespace {

constexpr int kMaxLines = 2;

// The width forces the wrapping; the height of 10000 is only ample room, so the result is the
// height the text needs.
int wrappedHeight(const QFontMetrics& fm, int width, const QString& text) {
    return fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap | Qt::AlignCenter, text)
        .height();
}

} // namespace

CaptionPanel::CaptionPanel(QWidget* parent)
    : QFrame(parent), layout_(new QHBoxLayout(this)), label_(new QLabel(this)) {
    label_->setAlignment(Qt::AlignCenter);
    label_->setWordWrap(true);
    // Typed filter values end up here: never read them as markup.
    label_->setTextFormat(Qt::PlainText);
    // Its width comes from the panel, not from the text.
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout_->setContentsMargins(4, 0, 0, 0);
    layout_->setSpacing(8);
    layout_->addWidget(label_, 1);
    label_->installEventFilter(this);
}

void CaptionPanel::setCaption(const QString& caption) {
    caption_ = caption;
    fit();
}

void CaptionPanel::addRightLabel(QLabel* label, int margin) {
    label->setContentsMargins(0, 0, margin, 0);
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout_->addWidget(label, 0, Qt::AlignRight | Qt::AlignVCenter);
}

// Both labels are reparented to the new container, which then owns them and takes a single place
// in the row.
void CaptionPanel::addRightPair(QLabel* upper, QLabel* lower, int margin) {
    auto* pair = new QWidget(this);
    auto* column = new QVBoxLayout(pair);
    column->setContentsMargins(0, 0, margin, 0);
    column->setSpacing(0);
    for (QLabel* l : {upper, lower}) {
        l->setParent(pair);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        column->addWidget(l, 0, Qt::AlignRight);
    }
    pair->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout_->addWidget(pair, 0, Qt::AlignRight | Qt::AlignVCenter);
}

bool CaptionPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_ && event->type() == QEvent::Resize)
        fit();
    return QFrame::eventFilter(watched, event);
}

void CaptionPanel::fit() {
    const QFontMetrics fm(label_->font());
    // At least 1, so that a label without any width yet still gives a usable wrapping width.
    const int width = std::max(1, label_->contentsRect().width());
    const int room = fm.lineSpacing() * kMaxLines;
    QString shown = caption_;
    if (wrappedHeight(fm, width, caption_) > room) {
        // The longest start of the caption that still fits, with "…" after it.
        qsizetype lo = 0;
        qsizetype hi = caption_.size();
        // Binary search in which lo is the longest length known to fit. With 10 characters of
        // which 7 fit, mid runs 5, 8, 6, 7 and lo ends at 7. Rounding mid up matters: at lo 6 and
        // hi 7, rounding down would give 6 again and never end. If nothing fits, lo stays 0 and
        // only the "…" is shown.
        while (lo < hi) {
            const qsizetype mid = (lo + hi + 1) / 2;
            if (wrappedHeight(fm, width, caption_.left(mid) + QChar(0x2026)) <= room)
                lo = mid;
            else
                hi = mid - 1;
        }
        shown = caption_.left(lo) + QChar(0x2026);
    }
    label_->setText(shown);
    // An empty tooltip clears the one left from a narrower width once the whole caption fits
    // again.
    label_->setToolTip(shown == caption_ ? QString() : caption_);
}

} // namespace lumeto::detail
