// What both forms of the stores chart share: colours, fonts, the axis range
// and the PNG writing.
#pragma once

#include "platform/report/AtomicFile.h"
#include "platform/report/ReportPage.h"

#ifndef LUMETO_NO_QTCHARTS
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QPainter>
#endif
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <cmath>
#include <functional>
#include <initializer_list>

namespace lumeto::dashboard::chartlook {

inline const QColor kPositive(0, 120, 179); // the board's total blue
inline const QColor kNegative(255, 0, 0);   // the board's red
inline constexpr int kLabelGap = 3;

inline QFont tahoma(int points, bool bold = false) {
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

// A title that carries dates: Arial, as Tahoma's bold spaces the slashes of a date apart.
inline QFont titleFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    f.setBold(true);
    return f;
}

// A chart with more days than this draws its lines without a dot on each day.
inline constexpr std::size_t kDotsUpTo = 45;

// A round step above the largest magnitude, so the axis reads in whole numbers.
inline double niceCeiling(double v) {
    if (v <= 0)
        return 1;
    const double magnitude = std::pow(10.0, std::floor(std::log10(v)));
    for (double m : {1.0, 1.2, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0})
        if (m * magnitude >= v)
            return m * magnitude;
    return 10 * magnitude;
}

// The axis from the bars' values, with room above and below for their texts.
inline void axisRange(double low, double high, double& bottom, double& top) {
    top = high > 0 ? niceCeiling(high * 1.2) : (low < 0 ? 0 : 1);
    bottom = low < 0 ? -niceCeiling(-low * 1.2) : 0;
}

// Writes the picture as PNG; raises reporting::ReportError when it cannot.
inline void savePng(const QImage& picture, const QString& path) {
    reporting::writeFileAtomically(path.toStdString(), [&](const std::string& tmp) {
        if (!picture.save(QString::fromStdString(tmp), "PNG"))
            throw reporting::ReportError("Não foi possível gravar o gráfico em \"" +
                                         path.toStdString() + "\"");
    });
}

#ifndef LUMETO_NO_QTCHARTS
// The chart's scene drawn at that size on white; relayout places what the
// chart's own layout does not, before and after.
inline QImage chartImage(QChart* c, const QSize& size, const std::function<void()>& relayout = {}) {
    const QRectF old = c->geometry();
    c->resize(size);
    c->layout()->activate();
    if (relayout)
        relayout();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        c->scene()->render(&painter, QRectF(QPointF(0, 0), size), c->sceneBoundingRect());
    }
    c->setGeometry(old);
    c->layout()->activate();
    if (relayout)
        relayout();
    return image;
}
#endif

} // namespace lumeto::dashboard::chartlook
