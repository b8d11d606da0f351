#pragma once

#include <QWidget>

class QToolButton;

namespace lumeto::detail {

// The record navigator of the bottom strip: first, prior, next, last. It
// moves the attached table's current row; the buttons that cannot move are
// disabled.
class RecordNavigator : public QWidget {
    Q_OBJECT
public:
    explicit RecordNavigator(QWidget* parent);

    // recNo 1-based (0 without a current row) of count rows.
    void setPosition(int recNo, int count);
    QToolButton* button(int index) const { return buttons_[index]; }

signals:
    void first();
    void prior();
    void next();
    void last();

private:
    QToolButton* buttons_[4] = {};
};

} // namespace lumeto::detail
