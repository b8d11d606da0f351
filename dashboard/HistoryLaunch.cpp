// A figure's "Histórico": the history window over the board's balance path.
#include "board/FigureHistory.h"
#include "board/StoresGrid.h"
#include "dashboard/HistoryWindow.h"
#include "dashboard/SideControls.h"
#include "dashboard/UPrincipal.h"
#include "platform/ui/QtText.h"

namespace lumeto::dashboard {

QString TFormPrincipal::historyActionText(std::string_view label) {
    const StoresRowDef* row = findStoresRow(label);
    const auto figure = historyFigure(label);
    if (!figure)
        return {};
    // Named after the row alone, as the board captions it.
    return QStringLiteral("Histórico de ") + ui::qs(row ? row->caption : figure->caption) +
           QStringLiteral("…");
}

void TFormPrincipal::setHistoryPresenter(HistoryPresenter presenter) {
    historyPresenter_ = std::move(presenter);
}

bool TFormPrincipal::openHistory(std::string_view label) {
    const auto figure = historyFigure(label);
    if (!figure)
        return false;
    BoardData& data = synced();
    // Before the first opening the date box holds no date yet.
    const QDate end = Dt1->Date().isValid() ? Dt1->Date() : QDate::currentDate();
    auto window = std::make_unique<HistoryWindow>(
        *figure, data.storeIndex(), end,
        [&data, figure = *figure](DateDays first, DateDays last, const HistoryOptions& options) {
            return fetchHistory(figure, first, last, boardLoaders(data, figure), options);
        });
    window->resize(detailSize(width()), detailSize(height()));
    if (historyPresenter_) {
        historyPresenter_(std::move(window));
        return true;
    }
    HistoryWindow* w = window.release();
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->exec();
    return true;
}

} // namespace lumeto::dashboard
