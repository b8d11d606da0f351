#include "dashboard/SideControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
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
        // still being typed goes with the same change.
        connect(check_, &QCheckBox::clicked, this, [this] {
            pending_ = false;
            settle_->stop();
            announced_ = edit_->date();
            emit changed();
        });
        check_->installEventFilter(this);
    }
    edit_ = new QDateEdit(this);
    edit_->setObjectName(QStringLiteral("dateEdit"));
    edit_->setCalendarPopup(true);
    edit_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    edit_->setFrame(!showCheckbox);
    layout->addWidget(edit_, 1);
    settle_->setSingleShot(true);
    settle_->setInterval(kSettle);
    connect(settle_, &QTimer::timeout, this, [this] { finishEdit(); });
    connect(edit_, &QDateEdit::dateChanged, this, [this](const QDate& date) {
        if (silent_)
            return;
        // Enter emits the date again though it did not change; typed back to
        // the date last announced, there is nothing to announce.
        pending_ = date != announced_;
        if (pending_)
            settle_->start();
        else
            settle_->stop();
    });
    // A day chosen in the calendar is a finished edit (after the edit took it).
    QCalendarWidget* calendar = edit_->calendarWidget();
    for (auto signal : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
        connect(calendar, signal, this,
                [this] { QTimer::singleShot(0, this, [this] { finishEdit(); }); });
    edit_->installEventFilter(this);
    if (auto* line = edit_->findChild<QLineEdit*>())
        line->installEventFilter(this);
    setFocusProxy(edit_);
}

QDate TDateTimePicker::Date() const {
    return edit_->date();
}

void TDateTimePicker::setDate(const QDate& date) {
    silent_ = true;
    edit_->setDate(date);
    silent_ = false;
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
    pending_ = false;
    settle_->stop();
    announced_ = edit_->date();
    emit changed();
}

void TDateTimePicker::selectPartAtCursor() {
    // At the start of a part (where typing moved on to it, or a click put the
    // cursor), digits replace the part instead of being refused as a fifth digit.
    auto* line = edit_->findChild<QLineEdit*>();
    if (!line || line->hasSelectedText())
        return;
    const QString text = line->text();
    const int at = line->cursorPosition();
    if (at < text.size() && text[at].isDigit() && (at == 0 || !text[at - 1].isDigit())) {
        edit_->setSelectedSection(edit_->currentSection());
        return;
    }
    // At the end of a full day or month the next digit begins the next part.
    int digits = 0;
    while (at - digits > 0 && text[at - digits - 1].isDigit())
        ++digits;
    if (at < text.size() && !text[at].isDigit() && digits >= 2 &&
        edit_->currentSectionIndex() + 1 < edit_->sectionCount()) {
        edit_->setCurrentSectionIndex(edit_->currentSectionIndex() + 1);
        edit_->setSelectedSection(edit_->currentSection());
    }
}

void TDateTimePicker::leave(Qt::FocusReason reason) {
    // A press took the focus: the refresh waits for its release, or the
    // release would come while the refresh holds input back, and the click
    // be lost.
    if (reason == Qt::MouseFocusReason && !awaitingRelease_) {
        awaitingRelease_ = true;
        qApp->installEventFilter(this);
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
    case QEvent::MouseButtonRelease:
        if (awaitingRelease_) {
            // Before the release goes on to finish the click: the refresh for
            // leaving runs first, and the click is applied after it.
            awaitingRelease_ = false;
            qApp->removeEventFilter(this);
            announceExit();
        }
        if (auto* line = qobject_cast<QLineEdit*>(watched); line && edit_->isAncestorOf(line)) {
            // The click placed the cursor in a part: select it, so digits replace it.
            QTimer::singleShot(0, line, [this, line] {
                if (edit_->hasFocus() && !line->hasSelectedText())
                    edit_->setSelectedSection(edit_->currentSection());
            });
        }
        break;
    case QEvent::KeyPress:
        // Keys reach the picker, or its text when sent there directly.
        if (watched == edit_ || qobject_cast<QLineEdit*>(watched)) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                finishEdit();
            else if (key >= Qt::Key_0 && key <= Qt::Key_9)
                selectPartAtCursor();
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
