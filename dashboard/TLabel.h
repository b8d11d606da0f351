#pragma once

#include <QLabel>

namespace lumeto::dashboard {

// A label of the form as the board's passes see it: the component Tag selects
// it (10 figure, 5 total, 0 percentage and captions), and a right-aligned
// label grows to the left when its caption gets longer than its design width,
// so a figure always ends at its row's right edge.
class TLabel : public QLabel {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);

    int Tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    QString Caption() const { return text(); }
    void setCaption(const QString& caption);

    // The design place; the label never gets narrower than this.
    void setDesignGeometry(const QRect& rect);
    QRect designGeometry() const { return design_; }

    // Font colour, as the report copies it.
    QColor fontColor() const;
    void setFontColor(const QColor& color);

    // A link: hand cursor (or not) and clicked on a left-button release inside it.
    void setLink(bool link, bool handCursor);
    bool isLink() const { return link_; }

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void adjustBounds();

    int tag_ = 0;
    QRect design_;
    bool link_ = false;
    bool pressed_ = false;
};

} // namespace lumeto::dashboard
