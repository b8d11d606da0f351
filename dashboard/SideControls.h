#pragma once

#include <QDate>
#include <QGroupBox>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QTimer;

namespace lumeto::ui {
class DateBox;
}

namespace lumeto::dashboard {

// A date picker, optionally with a check box in front of the date. Changes
// made by the user emit changed once the edit is done: Enter, leaving the
// picker, a day chosen in the calendar, or a pause of kSettle once the date
// is typed through to its last digit (so typing a whole date is one change,
// not one per part); a click on the check box at once. A typed text that is
// no date is refused by the box with its hint, and announces nothing. Setting the date or the check
// from code emits nothing, as the form expects when it prepares its dates. exited fires when the
// focus leaves the picker for another control of the window; leaving with a
// change still to announce emits changed in its place. When a press moved
// the focus away, both wait for its release and run before the release
// completes the click, so the click counts.
class TDateTimePicker : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSettle = 700; // ms

    explicit TDateTimePicker(bool showCheckbox, QWidget* parent = nullptr);

    // The date typed, when the text spells one; else the date last accepted.
    QDate Date() const;
    void setDate(const QDate& date);
    // Takes the typed date as announced, without announcing it: for a
    // refresh started elsewhere (Atualizar) that reads Date() anyway.
    void settle();
    bool Checked() const;
    void setChecked(bool checked);
    bool showCheckbox() const { return check_ != nullptr; }

    ui::DateBox* dateBox() const { return edit_; }
    QCheckBox* checkBox() const { return check_; }

signals:
    void changed();
    void exited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Announces a change not yet announced.
    void finishEdit();
    void leave(Qt::FocusReason reason);
    void announceExit();

    QCheckBox* check_ = nullptr;
    ui::DateBox* edit_ = nullptr;
    QTimer* settle_ = nullptr;
    bool pending_ = false;
    QDate announced_; // the date of the last change announced or set from code
    bool awaitingRelease_ = false;
    bool releaseLost_ = false;
};

// A radio group: one item selected or none (index -1). Selecting an item,
// by a click or from code, emits clicked, as the store choice expects.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    void setItems(const QStringList& items);
    int count() const;
    QString item(int index) const;
    int ItemIndex() const;
    // -1 clears the selection; an index out of range does too.
    void setItemIndex(int index);

signals:
    void clicked();

private:
    QButtonGroup* group_;
};

} // namespace lumeto::dashboard
