#pragma once

#include <QFrame>

class QGridLayout;
class QLabel;

namespace lumeto::detail {

// A flat panel with its own centred caption, and room for a label at the
// right over it: the bottom panel with the filter in words and the total.
class CaptionPanel : public QFrame {
    Q_OBJECT
public:
    explicit CaptionPanel(QWidget* parent);
    QString caption() const;
    void setCaption(const QString& caption);
    // Puts a label at the right edge, `margin` pixels in, centred vertically.
    void addRightLabel(QLabel* label, int margin);

private:
    QGridLayout* layout_;
    QLabel* caption_;
};

} // namespace lumeto::detail
