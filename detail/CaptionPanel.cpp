#include "detail/CaptionPanel.h"

#include <QGridLayout>
#include <QLabel>

namespace lumeto::detail {

CaptionPanel::CaptionPanel(QWidget* parent)
    : QFrame(parent), layout_(new QGridLayout(this)), caption_(new QLabel(this)) {
    caption_->setAlignment(Qt::AlignCenter);
    // Typed filter values end up here: never read them as markup.
    caption_->setTextFormat(Qt::PlainText);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->addWidget(caption_, 0, 0);
}

QString CaptionPanel::caption() const {
    return caption_->text();
}

void CaptionPanel::setCaption(const QString& caption) {
    caption_->setText(caption);
}

void CaptionPanel::addRightLabel(QLabel* label, int margin) {
    label->setContentsMargins(0, 0, margin, 0);
    layout_->addWidget(label, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace lumeto::detail
