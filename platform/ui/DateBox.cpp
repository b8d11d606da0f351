/*
 * Edits a date inside a text of fixed length, where digits are overwritten and blanks stand for
 * what is missing. The constructor derives parts_ and pattern_ from the regional format, and every
 * position test relies on them staying unchanged afterwards. Keys go through keyPressEvent to the
 * typing, erasing and stepping methods, which mostly finish in show(), where the text is replaced
 * and edited is emitted. Those edits leave date_ alone; accept() and setDate() are what change it.
 */
#include "platform/ui/DateBox.h"

#include "platform/format/FormatSettings.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFrame>
#include <QKeyEvent>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace lumeto::ui {

namespace {

constexpr QChar kBlank = QLatin1Char('_');
constexpr int kHintMs = 6000;

// Takes the usual date separators besides the regional one, so 15-03-2019 can be typed under a
// slash format. The size test also turns away keys that carry no text.
bool isSeparatorKey(const QString& text, QChar separator) {
    if (text.size() != 1)
        return false;
    const QChar c = text[0];
    return c == separator || c == QLatin1Char('/') || c == QLatin1Char('-') ||
           c == QLatin1Char('.') || c == QLatin1Char(',') || c == QLatin1Char(' ');
}

QString twoDigits(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// month must be 1 to 12, as it indexes the table unchecked; accept() tests the range before
// calling.
QString monthName(int month) {
    static const char* const names[] = {"janeiro",  "fevereiro", "março",    "abril",
                                        "maio",     "junho",     "julho",    "agosto",
                                        "setembro", "outubro",   "novembro", "dezembro"};
    return QString::fromUtf8(names[month - 1]);
}

} // namespace

DateBox::DateBox(QWidget* parent) : QLineEdit(parent) {
    // The parts in the order of the regional short date, whatever its digit counts.
    const FormatSettings& fs = FormatSettings::current();
    separator_ = QLatin1Char(fs.dateSeparator);
    int at = 0;
    for (char c : fs.shortDateFormat) {
        const char kind = c == 'd' ? 'd' : c == 'm' ? 'm' : c == 'y' ? 'y' : 0;
        if (!kind)
            continue;
        // Repeated letters give one part, placed where its letter first appears: "d/m/yy" yields d
        // at 0, m at 3 and y at 6, with widths 2, 2 and 4.
        bool seen = false;
        for (const Part& p : parts_)
            seen = seen || p.kind == kind;
        if (seen)
            continue;
        const int width = kind == 'y' ? 4 : 2;
        parts_.push_back({kind, at, width});
        at += width + 1;
    }
    // A format that lacks one of the three letters falls back to day, month, year, since the other
    // methods count on all three parts.
    if (parts_.size() != 3)
        parts_ = {{'d', 0, 2}, {'m', 3, 2}, {'y', 6, 4}};
    for (const Part& p : parts_) {
        if (!pattern_.isEmpty())
            pattern_ += separator_;
        // The year shows as "a", as Portuguese users write it, while its kind stays 'y'.
        pattern_ += QString(p.width, QLatin1Char(p.kind == 'd' ? 'd' : p.kind == 'm' ? 'm' : 'a'));
    }
    setMaxLength(static_cast<int>(pattern_.size()));
    setText(blankText());
    setPlaceholderText(pattern_);
    setToolTip(
        QStringLiteral("Digite a data como %1; ↑ e ↓ mudam a parte do cursor").arg(pattern_));

    QAction* open = addAction(style()->standardIcon(QStyle::SP_ArrowDown), TrailingPosition);
    open->setObjectName(QStringLiteral("openCalendar"));
    open->setToolTip(QStringLiteral("Escolher no calendário"));
    connect(open, &QAction::triggered, this, &DateBox::showCalendar);

    popup_ = new QFrame(this, Qt::Popup);
    popup_->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(1, 1, 1, 1);
    calendar_ = new QCalendarWidget(popup_);
    calendar_->setObjectName(QStringLiteral("calendar"));
    calendar_->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(calendar_);
    // A mouse click and the keyboard's Enter arrive by different signals, so both are connected.
    // The date is set before picked goes out, so that receivers can read it from date().
    for (auto signal : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
        connect(calendar_, signal, this, [this](const QDate& day) {
            popup_->hide();
            setDate(day);
            setFocus(Qt::PopupFocusReason);
            emit picked();
        });
}

// A separator sits right after a part, except after the last one: in dd/mm/aaaa positions 2 and 5
// qualify, while 10 is the end of the text.
bool DateBox::isSeparatorAt(int pos) const {
    for (const Part& p : parts_)
        if (pos == p.start + p.width && pos < static_cast<int>(pattern_.size()))
            return true;
    return false;
}

// The end of a part still belongs to it, so position 2, before the first separator, gives the part
// at 0. The result is never null: a position outside the parts gives the last one.
const DateBox::Part* DateBox::partAt(int pos) const {
    for (const Part& p : parts_)
        if (pos >= p.start && pos <= p.start + p.width)
            return &p;
    return &parts_.back();
}

QString DateBox::blankText() const {
    QString t = pattern_;
    for (int i = 0; i < t.size(); ++i)
        if (!isSeparatorAt(i))
            t[i] = kBlank;
    return t;
}

QString DateBox::textOf(const QDate& date) const {
    QString t = blankText();
    for (const Part& p : parts_) {
        const int v = p.kind == 'd' ? date.day() : p.kind == 'm' ? date.month() : date.year();
        // The number is padded to the part's width, 5 becoming "05", so the parts that follow keep
        // their places.
        t.replace(p.start, p.width, QStringLiteral("%1").arg(v, p.width, 10, QLatin1Char('0')));
    }
    return t;
}

int DateBox::partValue(const QString& text, char kind) const {
    for (const Part& p : parts_) {
        if (p.kind != kind)
            continue;
        int v = 0;
        for (int i = p.start; i < p.start + p.width; ++i) {
            // One blank makes the whole part unknown, so "1_" gives -1 and not 1.
            if (i >= text.size() || !text[i].isDigit())
                return -1;
            v = v * 10 + text[i].digitValue();
        }
        return v;
    }
    return -1;
}

// An invalid date is kept as it is and shown as a blank box.
void DateBox::setDate(const QDate& date) {
    date_ = date;
    clearHint();
    setText(date.isValid() ? textOf(date) : blankText());
}

std::optional<QDate> DateBox::typedDate() const {
    const QString t = text();
    const int d = partValue(t, 'd');
    const int m = partValue(t, 'm');
    const int y = partValue(t, 'y');
    if (d < 0 || m < 0 || y < 0)
        return std::nullopt;
    const QDate date(y, m, d);
    if (y < 1 || !date.isValid())
        return std::nullopt;
    return date;
}

// On refusal date_ keeps its former value, so date() still gives the last accepted one.
bool DateBox::accept() {
    if (const auto typed = typedDate()) {
        date_ = *typed;
        clearHint();
        return true;
    }
    const QString t = text();
    const int d = partValue(t, 'd');
    const int m = partValue(t, 'm');
    const int y = partValue(t, 'y');
    // The order matters: the month must be known to be real before monthName and daysInMonth use
    // it. What reaches the last branch has a wrong day, so 31/02/2019 is answered with the 28 days
    // of fevereiro de 2019.
    if (d < 0 || m < 0 || y < 0)
        showHint(QStringLiteral("Data incompleta: digite %1").arg(pattern_));
    else if (m < 1 || m > 12)
        showHint(QStringLiteral("Data inexistente: o mês %1 não existe (use 01 a 12)")
                     .arg(twoDigits(m)));
    else if (y < 1)
        showHint(QStringLiteral("Data inexistente: o ano 0000 não existe"));
    else
        showHint(QStringLiteral("%1 não existe: %2 de %3 tem %4 dias")
                     .arg(t, monthName(m))
                     .arg(y)
                     .arg(QDate(y, m, 1).daysInMonth()));
    return false;
}

void DateBox::showHint(const QString& hint) {
    hint_ = hint;
    setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #d00000; color: #b00000; }"));
    setToolTip(hint);
    setAccessibleDescription(hint);
    // Once the focus has settled: a tip shown while it moves is hidden at once.
    QTimer::singleShot(0, this, [this] {
        // Tested again because the hint may have been cleared or the box hidden before the timer
        // fires. With this as context, the call is dropped if the box is destroyed first.
        if (!hint_.isEmpty() && isVisible())
            QToolTip::showText(mapToGlobal(QPoint(0, height())), hint_, this, QRect(), kHintMs);
    });
}

void DateBox::clearHint() {
    // This runs on every edit, so it leaves early rather than reset the style and tool tip when no
    // hint is up.
    if (hint_.isEmpty())
        return;
    hint_.clear();
    setStyleSheet(QString());
    setToolTip(
        QStringLiteral("Digite a data como %1; ↑ e ↓ mudam a parte do cursor").arg(pattern_));
    setAccessibleDescription(QString());
    QToolTip::hideText();
}

// The common end of an edit. setText moves the cursor to the end, so the cursor is placed after
// it, and edited goes out once the new text is in.
void DateBox::show(const QString& t, int cursor, bool typedThrough) {
    clearHint();
    setText(t);
    setCursorPosition(cursor);
    emit edited(typedThrough);
}

void DateBox::selectPart(const Part& part) {
    setSelection(part.start, part.width);
}

void DateBox::blankSelection() {
    if (!hasSelectedText())
        return;
    // The bounds are read first because setText drops the selection.
    const int from = selectionStart();
    const int to = from + static_cast<int>(selectedText().size());
    QString t = text();
    for (int i = from; i < to && i < t.size(); ++i)
        if (!isSeparatorAt(i))
            t[i] = kBlank;
    setText(t);
    setCursorPosition(from);
}

// Overwrites one position and steps over a separator on either side of it. With the cursor at 1 in
// "1_/__/____", a 5 gives "15/__/____" and the cursor goes from 2 to 3. Writing the last digit
// brings it to 10, the text's size, which reports the date as typed through.
void DateBox::typeDigit(QChar digit) {
    blankSelection();
    QString t = text();
    int at = cursorPosition();
    if (isSeparatorAt(at))
        ++at;
    if (at >= t.size())
        return; // the date is whole: a further digit has no place
    t[at] = digit;
    ++at;
    if (isSeparatorAt(at))
        ++at;
    show(t, at, at >= t.size());
}

// Ends the current part, or just moves the cursor. A selection collapses to its start without
// being blanked, so its digits survive.
void DateBox::typeSeparator() {
    if (hasSelectedText()) {
        const int from = selectionStart();
        deselect();
        setCursorPosition(from);
    }
    QString t = text();
    const int at = cursorPosition();
    // Right before a separator there is nothing to pad; the cursor just passes it.
    if (isSeparatorAt(at)) {
        setCursorPosition(at + 1);
        return;
    }
    const Part& part = *partAt(at);
    // At the start of a part the separator is already behind the cursor: the
    // box stepped over it when the part before was typed whole.
    if (at == part.start || &part == &parts_.back())
        return;
    // The digits typed so far end the part: "1" becomes "01".
    QString typed;
    for (QChar c : t.mid(part.start, at - part.start))
        if (c.isDigit())
            typed += c;
    // Digits behind the cursor are dropped. In "15/3_/____" with the cursor at 4, typed is "3",
    // the part becomes "03" and the cursor lands at 3 + 2 + 1 = 6. The last part returned above,
    // because this sum would pass the end of the text.
    t.replace(part.start, part.width, QString(part.width - typed.size(), QLatin1Char('0')) + typed);
    show(t, part.start + part.width + 1, false);
}

void DateBox::erase(bool backwards) {
    if (hasSelectedText()) {
        blankSelection();
        show(text(), cursorPosition(), false);
        return;
    }
    QString t = text();
    int at = cursorPosition();
    // Backspace steps back first, and over a separator if it meets one: from 3 it skips 2 and
    // blanks 1. Separators are thus never erased, which the fixed positions depend on.
    if (backwards) {
        if (at == 0)
            return;
        --at;
        if (isSeparatorAt(at))
            --at;
        t[at] = kBlank;
        show(t, at, false);
        return;
    }
    // Delete skips a separator forwards and leaves the cursor on the position it blanked.
    if (isSeparatorAt(at))
        ++at;
    if (at >= t.size())
        return;
    t[at] = kBlank;
    show(t, at, false);
}

void DateBox::step(int by) {
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    const Part& part = *partAt(at);
    // An incomplete or impossible text steps from the accepted date, or from today when there is
    // none.
    QDate d = typedDate().value_or(date_.isValid() ? date_ : QDate::currentDate());
    // Qt shortens the day when the target month lacks it: a month added to 31/01/2019 gives
    // 28/02/2019.
    d = part.kind == 'd' ? d.addDays(by) : part.kind == 'm' ? d.addMonths(by) : d.addYears(by);
    if (!d.isValid())
        return;
    show(textOf(d), part.start, true);
    // show() dropped the selection, so the part is selected again and the next Up or Down steps
    // the same one.
    selectPart(part);
}

void DateBox::paste() {
    // A pasted date is typed into a blank box, character by character.
    const QString pasted = QApplication::clipboard()->text().trimmed();
    setText(blankText());
    setCursorPosition(0);
    // Separators pad short parts as they do when typed, so "5/3/2019" ends as 05/03/2019.
    // Characters that are neither digit nor separator are skipped.
    for (QChar c : pasted) {
        if (c.isDigit())
            typeDigit(c);
        else if (isSeparatorKey(QString(c), separator_))
            typeSeparator();
    }
    // Each digit above has emitted edited already; this last one marks the paste as finished, even
    // if the text is incomplete.
    emit edited(true);
}

// Handles whatever would change the text itself, as the base class would insert or delete
// characters and shift the parts. Shortcuts come first, then keys by code, then typed text.
void DateBox::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Paste) {
        paste();
        return;
    }
    if (event == QKeySequence::Cut) {
        copy();
        erase(false);
        return;
    }
    if (event == QKeySequence::Undo || event == QKeySequence::Redo)
        return; // the box's own history does not follow its rewrites
    const int key = event->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        erase(key == Qt::Key_Backspace);
        return;
    }
    // Must come before the Up and Down test, which would take Alt+Down as a step.
    if ((key == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) ||
        (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        return;
    }
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        step(key == Qt::Key_Up ? 1 : -1);
        return;
    }
    const QString typed = event->text();
    // With Ctrl or Alt held, the text is no typing, so shortcuts such as Ctrl+A go through to the
    // base class.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (plain && typed.size() == 1 && typed[0].isDigit()) {
        typeDigit(typed[0]);
        return;
    }
    if (plain && isSeparatorKey(typed, separator_)) {
        typeSeparator();
        return;
    }
    if (plain && typed.size() == 1 && typed[0].isPrint())
        return; // letters have no place in a date
    QLineEdit::keyPressEvent(event);
}

void DateBox::inputMethodEvent(QInputMethodEvent* event) {
    // Composed text would bypass the parts; digits come as key presses.
    event->accept();
}

void DateBox::mouseReleaseEvent(QMouseEvent* event) {
    // The base class finishes its own handling first, so a selection made by dragging is seen
    // below and kept.
    QLineEdit::mouseReleaseEvent(event);
    // A click puts the cursor in a part: select it, so typed digits replace it.
    if (!hasSelectedText())
        selectPart(*partAt(cursorPosition()));
}

void DateBox::showCalendar() {
    calendar_->setSelectedDate(
        typedDate().value_or(date_.isValid() ? date_ : QDate::currentDate()));
    // Sized before it is placed, as the position depends on its height and width.
    popup_->adjustSize();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
        // With no room below, the popup goes above the box.
        if (at.y() + popup_->height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - popup_->height());
        // Keeps the popup within the screen: on one from 0 to 1919, a width of 250 allows x up to
        // 1669. The inner max keeps clamp's upper bound from falling under its lower one, so a
        // popup wider than the screen starts at the left edge.
        at.setX(
            std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - popup_->width())));
    }
    popup_->move(at);
    popup_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

} // namespace lumeto::ui
