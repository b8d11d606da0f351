#pragma once

#include <QDate>
#include <QLineEdit>

#include <optional>

class QCalendarWidget;
class QFrame;

namespace lumeto::ui {

// A date box typed the way the user writes dates: the parts of the regional
// short date (dd/mm/aaaa under pt_BR), two digits for the day and the month
// and four for the year, always shown whole ("__/03/2019" while a part is
// blank). Digits overwrite from the cursor and step over the separators; a
// typed separator ends the part being typed (a lone "1" becomes "01") and is
// absorbed where the box already stepped over it, so "15/03/2019" and
// "15032019" give the same date. Typing over a selection blanks it first: a
// click on a part selects that part, Ctrl+A the whole date. Up and Down step
// the part at the cursor. The arrow at the right opens a calendar.
//
// The box holds the date last accepted; the text may spell another one
// until accept() takes it. An incomplete or impossible text is refused:
// the text stays, the box turns red and a Portuguese hint says why.
class DateBox : public QLineEdit {
    Q_OBJECT
public:
    explicit DateBox(QWidget* parent = nullptr);

    // The date last accepted (or set).
    QDate date() const { return date_; }
    // Shows and accepts the date; emits nothing.
    void setDate(const QDate& date);

    // The date the text spells now; nullopt while it is incomplete or impossible.
    std::optional<QDate> typedDate() const;
    // Takes the typed date: true when the text spells a real date (then
    // date() is that date), false with the hint shown otherwise.
    bool accept();
    // Why the text was refused; empty while nothing is refused.
    QString hint() const { return hint_; }

    QCalendarWidget* calendarWidget() const { return calendar_; }
    // Opens the calendar under the box, on the date accepted.
    void showCalendar();

signals:
    // The user changed the text. typedThrough: the edit reached the end of
    // the date (the last digit of the last part typed, a part stepped, a
    // text pasted), so a pause may take it as finished.
    void edited(bool typedThrough);
    // A day chosen in the calendar; date() is already that day.
    void picked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    struct Part {
        char kind; // 'd', 'm' or 'y'
        int start;
        int width;
    };

    bool isSeparatorAt(int pos) const;
    const Part* partAt(int pos) const;
    QString blankText() const;
    QString textOf(const QDate& date) const;
    // The digits of a part; -1 while one of them is blank.
    int partValue(const QString& text, char kind) const;

    void typeDigit(QChar digit);
    void typeSeparator();
    void erase(bool backwards);
    void step(int by);
    void paste();
    // Blanks the digits of the selection; the cursor goes to its start.
    void blankSelection();
    void show(const QString& text, int cursor, bool typedThrough);
    void selectPart(const Part& part);
    void showHint(const QString& hint);
    void clearHint();

    QList<Part> parts_;
    QChar separator_;
    QString pattern_; // "dd/mm/aaaa", for the hints
    QDate date_;
    QString hint_;
    QFrame* popup_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
};

} // namespace lumeto::ui
