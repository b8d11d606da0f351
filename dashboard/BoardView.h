#pragma once

#include <QFont>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QScrollArea>

class QShortcut;

namespace lumeto::dashboard {

// The scroll box of the board, which also scales it as viewers do: while the
// window is smaller than the board, the board shrinks to fit it (never below
// a readable size; scroll bars take over there); Ctrl + wheel, Ctrl+= and
// Ctrl+- zoom in and out, Ctrl+0 fits again. Scaling moves and resizes the
// board's widgets and scales their fonts, so text is drawn sharp at any
// factor and on any screen, and every widget keeps its real place for the
// mouse and the keyboard. Widgets that paint their own picture scale it by
// their size against the design size they were given.
class BoardView : public QScrollArea {
    Q_OBJECT
public:
    explicit BoardView(QWidget* parent = nullptr);
    ~BoardView() override;

    // The board, laid out at its design size; the view owns it.
    void setBoard(QWidget* board, QSize designSize);
    QWidget* board() const { return board_; }
    QSize designSize() const { return design_; }

    qreal zoom() const { return zoom_; }
    // True while the board follows the window's size (the start, and after Ctrl+0).
    bool fitting() const { return fitting_; }
    // The factor that fits the board in the view now: at most 1, at least kMinFit.
    qreal fitZoom() const;

    // A fixed factor, clamped to [kMinZoom, kMaxZoom]; ends fitting.
    void setZoom(qreal zoom);
    void zoomIn();
    void zoomOut();
    void fitToWindow();

    // The keys work anywhere in the window of `scope` (the form that holds the view).
    void addShortcuts(QWidget* scope);

    static constexpr qreal kMinFit = 0.7;
    static constexpr qreal kMinZoom = 0.5;
    static constexpr qreal kMaxZoom = 3.0;
    static constexpr qreal kStep = 1.15;

signals:
    void zoomChanged(qreal zoom);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Design {
        QRect rect;
        QFont font;
        bool ownFont;
    };
    void apply(qreal zoom);
    void remember(QWidget* child);

    QPointer<QWidget> board_;
    QSize design_;
    QHash<QWidget*, Design> designs_;
    qreal zoom_ = 1.0;
    bool fitting_ = true;
};

} // namespace lumeto::dashboard
