#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;

namespace lumeto::detail {

// A flat panel with its own centred caption, and room for a label at the
// right beside it: the bottom panel with the filter in words and the total.
// A caption too long for one line wraps to two; beyond two lines it is cut
// with "…" and the whole text goes into the tooltip. It never runs under
// the label at the right.
class CaptionPanel : public QFrame {
    Q_OBJECT
public:
    explicit CaptionPanel(QWidget* parent);
    // The whole caption, also when the panel shows it cut.
    QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    // Puts a label at the right edge, `margin` pixels in, centred vertically.
    void addRightLabel(QLabel* label, int margin);
    // The same for two labels, one above the other, right-aligned.
    void addRightPair(QLabel* upper, QLabel* lower, int margin);
    // The label that draws the caption.
    QLabel* captionLabel() const { return label_; }

protected:
    // The caption's width changes with the panel and with the label beside it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    QHBoxLayout* layout_;
    QLabel* label_;
    QString caption_;
};

} // namespace lumeto::detail
