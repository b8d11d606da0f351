#include "dashboard/SideControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace lumeto::dashboard {

TDateTimePicker::TDateTimePicker(bool showCheckbox, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    if (showCheckbox) {
        check_ = new QCheckBox(this);
        check_->setObjectName(QStringLiteral("checkBox"));
        check_->setContentsMargins(3, 0, 0, 0);
        layout->addWidget(check_);
        // clicked comes from the user only; setChecked stays silent.
        connect(check_, &QCheckBox::clicked, this, [this] { emit changed(); });
        check_->installEventFilter(this);
    }
    edit_ = new QDateEdit(this);
    edit_->setObjectName(QStringLiteral("dateEdit"));
    edit_->setCalendarPopup(true);
    edit_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit_->setFrame(!showCheckbox);
    layout->addWidget(edit_, 1);
    connect(edit_, &QDateEdit::dateChanged, this, [this] {
        if (!silent_)
            emit changed();
    });
    edit_->installEventFilter(this);
    setFocusProxy(edit_);
}

QDate TDateTimePicker::Date() const {
    return edit_->date();
}

void TDateTimePicker::setDate(const QDate& date) {
    silent_ = true;
    edit_->setDate(date);
    silent_ = false;
}

bool TDateTimePicker::Checked() const {
    return check_ ? check_->isChecked() : true;
}

void TDateTimePicker::setChecked(bool checked) {
    if (check_)
        check_->setChecked(checked);
}

bool TDateTimePicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == edit_ || watched == check_)) {
        // Only a move to another control of the form is an exit: not the
        // calendar popup, not another window (an error box would otherwise
        // refresh again), not the other half of the same picker.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        QWidget* next = QApplication::focusWidget();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            (!next || (!isAncestorOf(next) && next->window() == window())))
            emit exited();
    }
    return QWidget::eventFilter(watched, event);
}

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent), group_(new QButtonGroup(this)) {
    group_->setExclusive(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    layout->setSpacing(0);
    connect(group_, &QButtonGroup::idClicked, this, [this] { emit clicked(); });
}

void TRadioGroup::setItems(const QStringList& items) {
    for (QAbstractButton* b : group_->buttons()) {
        group_->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(QStringLiteral("eLojasItem%1").arg(i));
        group_->addButton(b, i);
        layout()->addWidget(b);
    }
}

int TRadioGroup::count() const {
    return int(group_->buttons().size());
}

QString TRadioGroup::item(int index) const {
    QAbstractButton* b = group_->button(index);
    return b ? b->text() : QString();
}

int TRadioGroup::ItemIndex() const {
    return group_->checkedId();
}

void TRadioGroup::setItemIndex(int index) {
    QAbstractButton* b = group_->button(index);
    if (!b) {
        // An exclusive group cannot uncheck its last button by itself.
        if (QAbstractButton* checked = group_->checkedButton()) {
            group_->setExclusive(false);
            checked->setChecked(false);
            group_->setExclusive(true);
        }
        return;
    }
    if (b->isChecked())
        return;
    b->setChecked(true);
    emit clicked();
}

} // namespace lumeto::dashboard
