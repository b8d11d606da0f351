/*
 * Paints a prepared page with QPainter and measures its text. paintPage maps each object from
 * paper millimetres to the target through objectRect, and takes its fonts from qtFont, which first
 * swaps the design family for one that is installed. textWidthMm uses the same fonts and
 * textRoomMm the same side gap, so their results can be compared with what gets painted.
 * renderPageImage runs paintPage on an image of its own.
 */
#include "platform/report/PagePainter.h"

#include "platform/report/FontNames.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <cmath>

namespace lumeto::reporting {

namespace {

// Gap between a memo's frame and its text, as the engine designs them
// (2 and 1 screen pixels).
constexpr double gapXMm = 0.53;
constexpr double gapYMm = 0.26;

QColor qcolor(const Color& c) {
    return QColor(c.r, c.g, c.b);
}

Qt::Alignment qtAlign(const ReportObject& o) {
    Qt::Alignment a = o.halign == HAlign::Left     ? Qt::AlignLeft
                      : o.halign == HAlign::Center ? Qt::AlignHCenter
                                                   : Qt::AlignRight;
    a |= o.valign == VAlign::Top      ? Qt::AlignTop
         : o.valign == VAlign::Center ? Qt::AlignVCenter
                                      : Qt::AlignBottom;
    return a;
}

} // namespace

// The first installed fallback wins, in the order fontFallbacks gives; with none installed the
// design name is kept and Qt substitutes. Answers are cached for the life of the process, so a
// font installed later isn't seen for a family already asked for. No lock guards the cache, so
// keep calls on one thread.
QString resolvedFamily(const std::string& family) {
    static QHash<QString, QString> cache;
    const QString key = QString::fromStdString(family);
    if (auto it = cache.constFind(key); it != cache.constEnd())
        return *it;
    const QStringList installed = QFontDatabase::families();
    QString chosen = key;
    for (const auto& f : fontFallbacks(family)) {
        const QString name = QString::fromStdString(f);
        if (installed.contains(name, Qt::CaseInsensitive)) {
            chosen = name;
            break;
        }
    }
    cache.insert(key, chosen);
    return chosen;
}

QFont qtFont(const Font& font, double pixelsPerMm, double logicalDpi) {
    QFont f(resolvedFamily(font.family));
    // Qt turns points into pixels by the device's logical dpi; choose the
    // points that give the design size at this scale.
    const double pixels = font.points * 25.4 / 72.0 * pixelsPerMm;
    // A 12 pt font at 7.56 pixels per mm should be 32 pixels high; on a 96 dpi device that takes
    // 24 pt.
    f.setPointSizeF(pixels * 72.0 / logicalDpi);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    // Hinting would round glyph widths differently at each scale, and text would fit on one device
    // but not on another.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// Each axis has its own scale, and the paper sizes must not be zero. On 210 mm paper and a target
// 420 wide, an object at x = 10 starts 20 from the left.
QRectF objectRect(const PreparedPage& page, const ReportObject& o, const QRectF& target) {
    const double sx = target.width() / page.setup.paperWidth;
    const double sy = target.height() / page.setup.paperHeight;
    return QRectF(target.left() + o.rect.x * sx, target.top() + o.rect.y * sy, o.rect.width * sx,
                  o.rect.height * sy);
}

void paintPage(const PreparedPage& page, QPainter& painter, const QRectF& target, bool paper) {
    // Pens, fonts and gaps scale by the width alone, so the target should keep the paper's
    // proportions.
    const double scale = target.width() / page.setup.paperWidth;
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (paper)
        painter.fillRect(target, Qt::white);
    // Objects are painted in list order, so later ones cover earlier ones.
    for (const auto& o : page.objects) {
        const QRectF r = objectRect(page, o, target);
        if (o.kind == ObjectKind::Line) {
            QPen pen(qcolor(o.color));
            // At least one device unit, so that a hairline doesn't fade on a coarse screen: 0.1 mm
            // at scale 3 would be 0.3.
            pen.setWidthF(std::max(o.lineWidth * scale, 1.0));
            painter.setPen(pen);
            painter.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
            continue;
        }
        if (o.fill)
            painter.fillRect(r, qcolor(*o.fill));
        if (o.text.empty())
            continue;
        painter.setFont(qtFont(o.font, scale, dpi));
        painter.setPen(qcolor(o.color));
        const QRectF inner =
            r.adjusted(gapXMm * scale, gapYMm * scale, -gapXMm * scale, -gapYMm * scale);
        // Text stays on one line; line breaks in it are drawn as spaces.
        painter.drawText(inner, static_cast<int>(qtAlign(o)) | Qt::TextSingleLine,
                         QString::fromStdString(o.text));
    }
    painter.restore();
}

double textWidthMm(const ReportObject& o) {
    // Measured at print resolution, without hinting, as the painter draws it.
    constexpr double dpi = 600;
    constexpr double pixelsPerMm = dpi / 25.4;
    QImage device(1, 1, QImage::Format_RGB32);
    // The image is never painted; it only gives the font and the metrics a 600 dpi device.
    device.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    device.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    const QFontMetricsF metrics(qtFont(o.font, pixelsPerMm, device.logicalDpiY()), &device);
    return metrics.horizontalAdvance(QString::fromStdString(o.text)) / pixelsPerMm;
}

// Negative for a cell narrower than its two gaps, 1.06 mm.
double textRoomMm(const ReportObject& o) {
    return o.rect.width - 2 * gapXMm;
}

QImage renderPageImage(const PreparedPage& page, int dpi) {
    // Rounded to whole pixels: 210 mm at 100 dpi is 826.77, so 827.
    const int w = static_cast<int>(std::lround(page.setup.paperWidth / 25.4 * dpi));
    const int h = static_cast<int>(std::lround(page.setup.paperHeight / 25.4 * dpi));
    QImage image(w, h, QImage::Format_RGB32);
    const int dpm = static_cast<int>(std::lround(dpi / 0.0254));
    // Set before painting, because paintPage reads the device's dpi to choose font sizes.
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(page, painter, QRectF(0, 0, w, h), false);
    painter.end();
    return image;
}

} // namespace lumeto::reporting
