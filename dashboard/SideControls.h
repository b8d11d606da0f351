#pragma once

#include <QDate>
#include <QGroupBox>
#include <QStringList>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QDateEdit;

namespace lumeto::dashboard {

// A date picker, optionally with a check box in front of the date. Changes
// made by the user (a new date, a click on the check box) emit changed;
// setting the date or the check from code does not, as the form expects when
// it prepares its dates. exited fires when the focus leaves the picker.
class TDateTimePicker : public QWidget {
    Q_OBJECT
public:
    explicit TDateTimePicker(bool showCheckbox, QWidget* parent = nullptr);

    QDate Date() const;
    void setDate(const QDate& date);
    bool Checked() const;
    void setChecked(bool checked);
    bool showCheckbox() const { return check_ != nullptr; }

    QDateEdit* dateEdit() const { return edit_; }
    QCheckBox* checkBox() const { return check_; }

signals:
    void changed();
    void exited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCheckBox* check_ = nullptr;
    QDateEdit* edit_ = nullptr;
    bool silent_ = false;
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
