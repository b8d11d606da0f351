/*
 * Draws the custom filter box and moves values between its inputs and a FilterValues. The five
 * inputs are created once and hidden; prepare shows those a mode needs and fills them, acceptDates
 * settles the typed dates, and values reads the result. The caller runs them in that order, with
 * the same mode for prepare and acceptDates.
 */
#include "detail/FilterBox.h"

#include "platform/ui/DateBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace lumeto::detail {

namespace {

const QColor kBand(0, 128, 192);
const QColor kBody(238, 238, 238);
constexpr int kBandHeight = 25;
constexpr int kInputTop = 72;

// The input is hidden explicitly because Qt shows a parent's children along with it unless they
// were hidden themselves. The edit is also the connection's context, so the handler goes away with
// it.
QLineEdit* textBox(QWidget* parent, const char* name, int left, int width) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(left, kInputTop, width, 21);
    e->hide();
    QObject::connect(e, &QLineEdit::textEdited, e,
                     [e](const QString& text) { FilterBox::typeInto(e, text); });
    return e;
}

ui::DateBox* datePicker(QWidget* parent, const char* name, int left, int width) {
    auto* d = new ui::DateBox(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setGeometry(left, kInputTop, width, 21);
    d->hide();
    return d;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(left, 107, 69, 21);
    // Enter belongs to the inputs; no button may take it as the dialog's default.
    b->setAutoDefault(false);
    return b;
}

} // namespace

FilterBox::FilterBox(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("Panel1"));
    setGeometry(72, 94, 385, 139);
    // paintEvent fills the whole box itself.
    setAutoFillBackground(false);

    auto* title = new QLabel(QStringLiteral("Personalizar AutoFiltro"), this);
    title->setObjectName(QStringLiteral("Label3"));
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setBold(true);
    titleFont.setPixelSize(13);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: white;"));
    title->setGeometry(8, 0, 377, kBandHeight);

    auto* where = new QLabel(QStringLiteral("Mostrar linha onde:"), this);
    where->setObjectName(QStringLiteral("Label1"));
    QFont bold = font();
    bold.setBold(true);
    where->setFont(bold);
    where->move(26, 33);

    Label4 = new QLabel(this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(57, 56, 320, 15);

    // The inputs share one row and overlap: Edit1 spans it, while the pairs sit side by side,
    // Edit2 from 58 to 161 and Edit3 from 167. They are therefore shown by mode, not all together.
    Edit1 = textBox(this, "Edit1", 58, 279);
    Edit2 = textBox(this, "Edit2", 58, 103);
    Edit3 = textBox(this, "Edit3", 167, 103);
    Data1 = datePicker(this, "Data1", 59, 102);
    Data2 = datePicker(this, "Data2", 167, 102);
    Button1 = button(this, "Button1", QStringLiteral("Ok"), 192);
    Button2 = button(this, "Button2", QStringLiteral("Cancelar"), 265);
    hide();
}

QWidget* FilterBox::input(FilterInput which) const {
    switch (which) {
    case FilterInput::Edit1:
        return Edit1;
    case FilterInput::Edit2:
        return Edit2;
    case FilterInput::Edit3:
        return Edit3;
    case FilterInput::Data1:
        return Data1;
    case FilterInput::Data2:
        return Data2;
    }
    return nullptr;
}

// Runs on textEdited, which Qt emits for the user's typing but not for setText, so the replacement
// below does not call it again. Text already in capitals returns early and keeps the edit's cursor
// and undo history untouched.
void FilterBox::typeInto(QLineEdit* edit, const QString& text) {
    const QString upper = text.toUpper();
    if (upper == edit->text())
        return;
    // Read before setText, which moves the cursor to the end. The bound keeps the position inside
    // the new text, whose length can differ after toUpper.
    const int cursor = edit->cursorPosition();
    edit->setText(upper);
    edit->setCursorPosition(std::min(cursor, static_cast<int>(upper.size())));
}

void FilterBox::setDate(FilterInput which, DateDays day) {
    const DateParts p = civilFromDays(day);
    // A text input fails the cast and is left alone.
    if (auto* d = qobject_cast<ui::DateBox*>(input(which)))
        d->setDate(QDate(p.year, p.month, p.day));
}

// Resets the box for one mode and returns its first input, so the mode must have at least one.
// Text inputs start empty; dates start at the given range, with Data2 taking last and Data1 taking
// first.
QWidget* FilterBox::prepare(const FilterModeInfo& mode, const QString& promptText, DateDays first,
                            DateDays last) {
    // Hides all five first, or inputs of the mode used before would stay visible over the new
    // ones.
    for (auto which : {FilterInput::Edit1, FilterInput::Edit2, FilterInput::Edit3,
                       FilterInput::Data1, FilterInput::Data2})
        input(which)->hide();
    Label4->setText(promptText);
    for (FilterInput which : mode.inputs) {
        QWidget* w = input(which);
        if (qobject_cast<ui::DateBox*>(w))
            setDate(which, which == FilterInput::Data2 ? last : first);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        w->move(w->x(), kInputTop);
        w->show();
    }
    return input(mode.inputs.front());
}

// Stops at the first date its box does not accept and puts the focus there, so later dates are not
// tried. Text inputs fail the cast and pass.
bool FilterBox::acceptDates(const FilterModeInfo& mode) {
    for (FilterInput which : mode.inputs)
        if (auto* d = qobject_cast<ui::DateBox*>(input(which)); d && !d->accept()) {
            d->setFocus();
            return false;
        }
    return true;
}

// Reads all five inputs, hidden ones included, so members outside the current mode may hold what
// an earlier use left; only those in the mode's inputs carry meaning.
FilterValues FilterBox::values() const {
    auto day = [](const ui::DateBox* d) {
        const QDate q = d->date();
        return daysFromCivil(q.year(), q.month(), q.day());
    };
    FilterValues v;
    v.edit1 = Edit1->text().toStdString();
    v.edit2 = Edit2->text().toStdString();
    v.edit3 = Edit3->text().toStdString();
    v.data1 = day(Data1);
    v.data2 = day(Data2);
    return v;
}

// The order matters: the band covers the top 25 pixels of the body, and the border goes over both.
void FilterBox::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.fillRect(rect(), kBody);
    p.fillRect(QRect(0, 0, width(), kBandHeight), kBand);
    p.setPen(kBand);
    // A one-pixel outline drawn by drawRect extends one pixel beyond the rectangle's width and
    // height, so without the adjustment the right and bottom edges would fall outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QFrame::paintEvent(event);
}

} // namespace lumeto::detail
