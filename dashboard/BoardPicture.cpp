/*
 * Paints the board's backdrop: column pictures, the stock-age table and the gradient bars. The two
 * pictures take their place and content from the layout tables, which hold board coordinates, so
 * painting subtracts the picture's own left and top. They draw at the design size and let the
 * painter's scale fit the result to the widget's current size. The widgets let mouse events
 * through to whatever lies beneath them.
 */
#include "dashboard/BoardPicture.h"

#include "platform/ui/QtText.h"

#include <QLinearGradient>
#include <QPainter>

namespace lumeto::dashboard {

namespace {

using resources::kRowPitch;

const QColor kStripe(240, 240, 240);
const QColor kGridLine(215, 215, 215);

// The size is in pixels, so text follows the picture's design coordinates and the painter's scale,
// not the screen's dpi.
QFont boardFont(int style, int px) {
    QFont f(ui::qs(resources::kBoardFont));
    f.setPixelSize(px);
    f.setBold(style & resources::kBold);
    f.setItalic(style & resources::kItalic);
    return f;
}

using ui::qs;

} // namespace

// Masks the style down to bold and italic, so other bits in a row's style have no effect on the
// font.
QFont captionFont(int style) {
    return boardFont(style & (resources::kBold | resources::kItalic), 13);
}

namespace {

// A row band: one pixel above the label so the 15 px figure sits in the middle.
QRect rowBand(int left, int width, int labelTop) {
    return {left, labelTop - 1, width, kRowPitch};
}

// The hue is the gradient's lower end; the top is a lighter shade of it.
void drawHeading(QPainter& p, const QRect& bar, const QColor& hue, const QString& text) {
    QLinearGradient g(bar.topLeft(), bar.bottomLeft());
    g.setColorAt(0, hue.lighter(130));
    g.setColorAt(1, hue);
    p.fillRect(bar, g);
    p.setPen(toQColor(resources::kHeadingText));
    p.setFont(boardFont(resources::kBold, 13));
    p.drawText(bar, Qt::AlignCenter, text);
}

// A picture scaled with the board draws in its design coordinates.
void scaleToDesign(QPainter& p, QSize shown, QSize design) {
    // Width and height scale separately: a 200 x 100 design shown at 300 x 150 gets 1.5 both ways.
    // An empty design is left unscaled, as it would divide by zero.
    if (shown != design && !design.isEmpty())
        p.scale(qreal(shown.width()) / design.width(), qreal(shown.height()) / design.height());
    p.setRenderHint(QPainter::TextAntialiasing);
}

} // namespace

SectionPicture::SectionPicture(std::string_view picture, QWidget* parent) : QWidget(parent) {
    setObjectName(qs(picture));
    for (const auto& s : resources::boardSections())
        if (s.picture == picture) {
            // Several sections may share one picture, and the area is taken from the last match.
            // Only pointers are kept, so the layout's sections must outlive this widget. With no
            // match the area stays zero.
            sections_.push_back(&s);
            area_ = s.pictureRect;
        }
    setGeometry(area_.left, area_.top, area_.width, area_.height);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRect SectionPicture::rectOf(const resources::Rect& r) const {
    return {r.left - area_.left, r.top - area_.top, r.width, r.height};
}

void SectionPicture::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Drawn at the design size, scaled to the size the board gives it.
    const QRect design(0, 0, area_.width, area_.height);
    scaleToDesign(p, size(), design.size());
    p.fillRect(design, Qt::white);
    for (const auto* s : sections_) {
        const int top = s->headingTop - area_.top;
        // The bar ends two pixels above firstRowY and the first band starts one pixel above it,
        // which leaves one white line between them. With the heading at 100 and the first row at
        // 120, the bar is 18 high and covers 100 to 117, and the band starts at 119.
        const int barHeight = s->firstRowY - s->headingTop - 2;
        drawHeading(p, QRect(0, top, design.width(), barHeight), toQColor(s->heading), qs(s->name));
        for (std::size_t i = 0; i < s->rows.size(); ++i) {
            const auto& row = s->rows[i];
            const QRect band = rowBand(0, design.width(), s->rowTop(int(i)) - area_.top);
            // Rows count from 0, so the first, third and fifth are white and those between are
            // grey.
            p.fillRect(band, i % 2 ? kStripe : QColor(Qt::white));
            if (row.caption.empty())
                continue; // a link label captions it
            const bool total = row.caption == "Total Geral";
            p.setPen(total ? toQColor(resources::kTotalBlue) : QColor(Qt::black));
            p.setFont(captionFont(row.style));
            // Only the left edge moves in: level 0 starts at 6, level 2 at 6 + 2 * 12 = 30.
            const QRect text = band.adjusted(kCaptionIndent + row.level * kLevelIndent, 0, 0, 0);
            p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, qs(row.caption));
        }
        // The index one past the last row gives the top of the band that would come next, so the
        // closing line lies there.
        const int bottom = s->rowTop(int(s->rows.size())) - 1 - area_.top;
        p.setPen(kGridLine);
        p.drawLine(0, bottom, design.width() - 1, bottom);
    }
    p.setPen(kGridLine);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so both
    // shrink by one to keep the right and bottom edges inside the picture.
    p.drawRect(design.adjusted(0, 0, -1, -1));
}

StockAgePicture::StockAgePicture(QWidget* parent) : QWidget(parent) {
    const auto& t = resources::stockAgeTable();
    setObjectName(qs(t.picture));
    setGeometry(t.pictureRect.left, t.pictureRect.top, t.pictureRect.width, t.pictureRect.height);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StockAgePicture::paintEvent(QPaintEvent*) {
    const auto& t = resources::stockAgeTable();
    const int left = t.pictureRect.left;
    const int top = t.pictureRect.top;
    QPainter p(this);
    const QRect design(0, 0, t.pictureRect.width, t.pictureRect.height);
    scaleToDesign(p, size(), design.size());
    p.fillRect(design, Qt::white);

    const QRect bar(0, 0, design.width(), t.firstRowY - top - 2);
    QLinearGradient g(bar.topLeft(), bar.bottomLeft());
    g.setColorAt(0, toQColor(t.heading).lighter(150));
    g.setColorAt(1, toQColor(t.heading));
    p.fillRect(bar, g);
    p.setPen(toQColor(resources::kHeadingText));
    p.setFont(boardFont(resources::kBold, 13));
    // Right edges of the columns in board coordinates, matched to the headers by index. The 0 only
    // fills the first place, since that header is drawn from the left.
    const int rights[] = {0, t.costRight, t.costPercentRight, t.saleRight, t.salePercentRight};
    // Stops at the shorter of the two lists, so an extra header is not drawn and cannot read past
    // the edges.
    for (std::size_t i = 0; i < t.headers.size() && i < std::size(rights); ++i) {
        if (i == 0) {
            p.drawText(bar.adjusted(kCaptionIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                       qs(t.headers[i]));
            continue;
        }
        // The cell runs from the picture's left side to the column's right edge, so right
        // alignment alone places the text. An edge at 500 in a picture at 300 ends the cell at
        // 200.
        const QRect cell(0, bar.top(), rights[i] - left, bar.height());
        p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, qs(t.headers[i]));
    }

    for (std::size_t i = 0; i < t.rows.size(); ++i) {
        const QRect band = rowBand(0, design.width(), t.rowTop(int(i)) - top);
        p.fillRect(band, i % 2 ? kStripe : QColor(Qt::white));
        p.setPen(Qt::black);
        p.setFont(boardFont(t.rows[i].bold ? resources::kBold : 0, 13));
        p.drawText(band.adjusted(kCaptionIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   qs(t.rows[i].caption));
    }
    p.setPen(kGridLine);
    p.drawRect(design.adjusted(0, 0, -1, -1));
}

BarBackground::BarBackground(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void BarBackground::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF r = rect();
    // The shade runs across the bar's short side: top to bottom for a horizontal bar, left to
    // right for a vertical one.
    QLinearGradient g = orientation_ == Qt::Horizontal
                            ? QLinearGradient(r.topLeft(), r.bottomLeft())
                            : QLinearGradient(r.topLeft(), r.topRight());
    g.setColorAt(0, QColor(28, 58, 98));
    g.setColorAt(1, QColor(12, 30, 56));
    p.fillRect(r, g);
}

} // namespace lumeto::dashboard
