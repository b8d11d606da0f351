#pragma once

#include "board/FigureHistory.h"

#include <QDate>
#include <QDialog>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace lumeto::ui {
class DateBox;
}

namespace lumeto::dashboard {

class HistoryChart;

// "Histórico": one figure of the board over a range of dates, for the
// selected store, every store and the chain, as a line chart with a table
// under it. Looks like the stores window (Tahoma, Esc closes); while the
// dates load, the progress shows and Esc cancels, keeping what came.
//
// The handlers below throw; the signals of the controls run them through the
// error guard. Tests call them as the user's clicks would.
class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    // Loads first..last with those options (progress and cancel).
    using Fetch =
        std::function<FigureHistory(DateDays first, DateDays last, const HistoryOptions& options)>;

    // The figure, the board's store (-1: none), the last date offered (the
    // board's calculation date) and how the dates load.
    HistoryWindow(HistoryFigure figure, int storeIndex, const QDate& end, Fetch fetch,
                  QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // --- components
    QPushButton* range30 = nullptr;
    QPushButton* range90 = nullptr;
    QPushButton* range365 = nullptr;
    ui::DateBox* dtDe = nullptr;
    ui::DateBox* dtAte = nullptr;
    QPushButton* btnBuscar = nullptr;
    QComboBox* cbLinhas = nullptr; // which lines: the store and the chain, or every store
    QLabel* lblProgresso = nullptr;
    HistoryChart* chart = nullptr;
    QTableView* grid = nullptr;
    QPushButton* btnExportar = nullptr;
    QPushButton* btnSalvarGrafico = nullptr;

    const HistoryFigure& figure() const { return figure_; }
    const FigureHistory& history() const { return history_; }
    // The stores of the lines shown (HistoryGap::kChain for the chain).
    std::vector<int> shownStores() const;
    // The store a file keeps alone; none when every store is shown.
    std::optional<int> fileStore() const;

    // --- handlers
    // The last `days` days up to the end date.
    void rangeClick(int days);
    // The two dates typed; a refused date or range says why and loads nothing.
    void BuscarClick();
    void linesChanged();
    // "Exportar": asks for a file and writes the table, XLSX or CSV.
    void ExportarClick();
    void exportTo(const QString& path) const;
    // "Salvar gráfico...": asks for a file and writes the chart as PNG.
    void SalvarGraficoClick();

    // "Histórico - Vendas - Arvela - 14-02-2019 a 15-03-2019.xlsx"
    QString proposedExportName() const;
    QString proposedChartName() const;

private:
    void buildLayout();
    void wireHandlers();
    void load(DateDays first, DateDays last);
    void showHistory();
    QString fileBase() const;

    HistoryFigure figure_;
    int storeIndex_ = -1;
    QDate end_;
    Fetch fetch_;
    FigureHistory history_;
    QStandardItemModel* table_ = nullptr;
    bool loading_ = false;
};

} // namespace lumeto::dashboard
