// What both forms of the history chart share: the lines, the title, the hover text and the PNG.
#include "dashboard/HistoryChart.h"
#include "dashboard/StoresChartLook.h"

#include "board/Board.h"
#include "board/StoresGrid.h"
#include "platform/ui/QtText.h"
#include "site/Stores.h"

#include <QMouseEvent>
#include <QToolTip>

namespace lumeto::dashboard {

namespace {

// Ten store colours told apart on white; the chain keeps the board's total blue.
const QColor kStoreColors[] = {
    QColor(230, 120, 0),  QColor(0, 150, 80),  QColor(200, 30, 120), QColor(120, 80, 200),
    QColor(150, 110, 40), QColor(0, 170, 190), QColor(220, 180, 0),  QColor(110, 110, 110),
    QColor(160, 0, 0),    QColor(90, 160, 0),
};

} // namespace

// Keeps a copy of the history, since drawing and hovering read its dates and gaps later. Stores
// out of range are skipped without a message.
void HistoryChart::takeLines(const FigureHistory& history, const std::vector<int>& stores) {
    history_ = history;
    lines_.clear();
    const auto list = site::stores();
    for (int s : stores) {
        if (s == HistoryGap::kChain) {
            if (history.figure.summed)
                lines_.push_back({ui::qs(kChainTitle), s, chartlook::kPositive, history.chain});
        } else if (s >= 0 && std::size_t(s) < history.stores.size()) {
            // The colour depends on the store's index and not on its place in the selection, so a
            // store keeps its colour whichever others are shown. The ten colours repeat: store 12
            // gets the one at index 2.
            lines_.push_back({ui::qs(list[std::size_t(s)].caption), s,
                              kStoreColors[std::size_t(s) % std::size(kStoreColors)],
                              history.stores[std::size_t(s)]});
        }
    }
    title_ = history.dates.empty()
                 ? QString()
                 : QStringLiteral("%1 — de %2 a %3")
                       .arg(ui::qs(history.figure.caption),
                            ui::qs(FormatSettings::current().formatDate(history.dates.front())),
                            ui::qs(FormatSettings::current().formatDate(history.dates.back())));
}

// The lines must be taken first, because redraw() draws from them.
void HistoryChart::showHistory(const FigureHistory& history, const std::vector<int>& stores) {
    takeLines(history, stores);
    redraw();
}

// An empty history goes the normal way and leaves no lines, no dates and an empty title.
void HistoryChart::clearHistory() {
    showHistory({}, {});
}

// Gives an empty text for an index beyond the dates. Each line must hold one value per date, as
// its values are read by the same index.
QString HistoryChart::hoverText(std::size_t dateIndex) const {
    if (dateIndex >= history_.dates.size())
        return {};
    QStringList out{ui::qs(FormatSettings::current().formatDate(history_.dates[dateIndex]))};
    for (const Line& line : lines_) {
        const std::optional<double> v = line.values[dateIndex];
        if (v) {
            out.push_back(line.name + QStringLiteral(": ") + ui::qs(figureString(*v)));
            continue;
        }
        // A missing value may have no recorded gap; the text then says "sem valor" without a
        // reason.
        const HistoryGap* gap = history_.gap(dateIndex, line.store);
        out.push_back(
            line.name + QStringLiteral(": sem valor") +
            (gap ? QStringLiteral(" (") + ui::qs(gap->reason) + QStringLiteral(")") : QString()));
    }
    return out.join(QLatin1Char('\n'));
}

// Asks dateAt() for the day under the pointer; off the plot, or with no dates, the tooltip is
// hidden.
void HistoryChart::mouseMoveEvent(QMouseEvent* event) {
    HistoryChartBase::mouseMoveEvent(event);
    const std::optional<std::size_t> i = dateAt(event->position().toPoint());
    if (i)
        QToolTip::showText(event->globalPosition().toPoint(), hoverText(*i), this);
    else
        QToolTip::hideText();
}

// Renders afresh at the given size, so the file does not depend on the widget's size on screen.
void HistoryChart::savePng(const QString& path, const QSize& size) const {
    chartlook::savePng(image(size), path);
}

} // namespace lumeto::dashboard
