#include "dashboard/SideControls.h"

#include "platform/ui/DateBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

namespace lumeto::dashboard {

TDateTimePicker::TDateTimePicker(bool showCheckbox, QWidget* parent)
    : QWidget(parent), settle_(new QTimer(this)) {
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
        // clicked comes from the user only; setChecked stays silent. A date
        // still being typed goes with the same change when it is one.
        connect(check_, &QCheckBox::clicked, this, [this] {
            pending_ = false;
            settle_->stop();
            if (edit_->typedDate())
                edit_->accept();
            announced_ = edit_->date();
            emit changed();
        });
        check_->installEventFilter(this);
    }
    edit_ = new ui::DateBox(this);
    edit_->setObjectName(QStringLiteral("dateBox"));
    edit_->setFrame(!showCheckbox);
    layout->addWidget(edit_, 1);
    settle_->setSingleShot(true);
    settle_->setInterval(kSettle);
    connect(settle_, &QTimer::timeout, this, [this] { finishEdit(); });
    connect(edit_, &ui::DateBox::edited, this, [this](bool typedThrough) {
        // Typed back to the date last announced, there is nothing to announce;
        // a pause counts only once the date is typed through.
        const auto typed = edit_->typedDate();
        pending_ = !typed || *typed != announced_;
        if (pending_ && typed && typedThrough)
            settle_->start();
        else
            settle_->stop();
    });
    // A day chosen in the calendar is a finished edit.
    connect(edit_, &ui::DateBox::picked, this, [this] {
        pending_ = edit_->date() != announced_;
        finishEdit();
    });
    edit_->installEventFilter(this);
    setFocusProxy(edit_);
}

QDate TDateTimePicker::Date() const {
    return edit_->typedDate().value_or(edit_->date());
}

void TDateTimePicker::setDate(const QDate& date) {
    edit_->setDate(date);
    announced_ = edit_->date();
    pending_ = false;
    settle_->stop();
}

void TDateTimePicker::settle() {
    if (!edit_->typedDate())
        return;
    edit_->accept();
    announced_ = edit_->date();
    pending_ = false;
    settle_->stop();
}

bool TDateTimePicker::Checked() const {
    return check_ ? check_->isChecked() : true;
}

void TDateTimePicker::setChecked(bool checked) {
    if (check_)
        check_->setChecked(checked);
}

void TDateTimePicker::finishEdit() {
    if (!pending_)
        return;
    settle_->stop();
    // A text that is no date stays, with the box's hint; nothing is announced.
    if (!edit_->accept())
        return;
    pending_ = false;
    if (edit_->date() == announced_)
        return;
    announced_ = edit_->date();
    emit changed();
}

void TDateTimePicker::leave(Qt::FocusReason reason) {
    // A press took the focus: the refresh waits for its release, or the
    // release would come while the refresh holds input back, and the click
    // be lost.
    if (reason == Qt::MouseFocusReason && !awaitingRelease_) {
        awaitingRelease_ = true;
        qApp->installEventFilter(this);
        // The same press may still pass on to the widgets below; a press seen
        // once the loop has turned is a new one.
        releaseLost_ = false;
        QTimer::singleShot(0, this, [this] { releaseLost_ = awaitingRelease_; });
        return;
    }
    if (!awaitingRelease_)
        announceExit();
}

void TDateTimePicker::announceExit() {
    if (pending_)
        finishEdit(); // the refresh for the change is the refresh for leaving
    else
        emit exited();
}

bool TDateTimePicker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The release of the press that took the focus never came (a window
        // opened by the press took it): leaving is announced now, not never.
        if (awaitingRelease_ && releaseLost_) {
            awaitingRelease_ = false;
            qApp->removeEventFilter(this);
            announceExit();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (awaitingRelease_) {
            // Before the release goes on to finish the click: the refresh for
            // leaving runs first, and the click is applied after it.
            awaitingRelease_ = false;
            qApp->removeEventFilter(this);
            announceExit();
        }
        break;
    case QEvent::KeyPress:
        if (watched == edit_) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter takes the text as it is, also a date typed back unchanged.
                pending_ = true;
                finishEdit();
            }
        }
        break;
    case QEvent::FocusOut:
        if (watched == edit_ || watched == check_) {
            // Only a move to another control of the form is an exit: not the
            // calendar popup, not another window (an error box would otherwise
            // refresh again), not the other half of the same picker.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            QWidget* next = QApplication::focusWidget();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
                (!next || (!isAncestorOf(next) && next->window() == window())))
                leave(reason);
        }
        break;
    default:
        break;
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
