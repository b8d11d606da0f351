#pragma once

#include "platform/report/ReportPage.h"

#include <QFont>
#include <QImage>
#include <QRectF>

class QPainter;

namespace lumeto::reporting {

// The one render path of a prepared page: preview, printer, PDF and JPEG all
// paint through it. `target` is the paper's rectangle in the painter's device
// coordinates; the page is scaled to it. `paper` paints the white sheet first.
void paintPage(const PreparedPage& page, QPainter& painter, const QRectF& target, bool paper);

// Where an object lands inside `target`.
QRectF objectRect(const PreparedPage& page, const ReportObject& object, const QRectF& target);

// The Qt font for a design font at `pixelsPerMm` on a device of `logicalDpi`,
// with the design family or its installed twin.
QFont qtFont(const Font& font, double pixelsPerMm, double logicalDpi);

// The family actually used for a design family on this machine.
QString resolvedFamily(const std::string& family);

// How wide a memo's text is in its font, and how much of its cell the text
// may take (the cell less the gaps at both sides), both in millimetres: text
// wider than its room is cut.
double textWidthMm(const ReportObject& object);
double textRoomMm(const ReportObject& object);

// The page as a picture at `dpi`, on white.
QImage renderPageImage(const PreparedPage& page, int dpi);

} // namespace lumeto::reporting
