#pragma once

#include "detail/FilterText.h"
#include "platform/format/FormatSettings.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class QPushButton;

namespace lumeto::ui {
class DateBox;
}

namespace lumeto::detail {

// The filter box (Panel1): a prompt, the inputs a mode needs, "Ok" and
// "Cancelar". Hidden until a column menu asks for a value; the window wires
// the buttons.
class FilterBox : public QFrame {
    Q_OBJECT
public:
    explicit FilterBox(QWidget* parent);

    // Hides every input, sets the prompt and shows, empties (text) or sets
    // (dates: the first to `first`, the second to `last`) and moves to top 72
    // the inputs of the mode. The first input of the mode is returned for the focus.
    QWidget* prepare(const FilterModeInfo& mode, const QString& prompt, DateDays first,
                     DateDays last);
    // Takes the dates typed in the mode's date boxes; the first that spells
    // no date keeps its text, shows its hint, takes the focus and gives false.
    bool acceptDates(const FilterModeInfo& mode);
    // What the inputs hold now.
    FilterValues values() const;

    QWidget* input(FilterInput which) const;
    QLabel* prompt() const { return Label4; }
    QPushButton* okButton() const { return Button1; }
    QPushButton* cancelButton() const { return Button2; }
    // Types into a text box as the user would: letters become capitals.
    static void typeInto(QLineEdit* edit, const QString& text);
    void setDate(FilterInput which, DateDays day);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* Label4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    ui::DateBox* Data1 = nullptr;
    ui::DateBox* Data2 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
};

} // namespace lumeto::detail
