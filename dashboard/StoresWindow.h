#pragma once

#include "board/StoresGrid.h"

#include <QDate>
#include <QDialog>
#include <QModelIndex>
#include <QString>

#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QSplitter;
class QTableView;

namespace lumeto::dashboard {

class StoresChart;
class StoresGridModel;

// "Lojas lado a lado": every figure of the board for every store and the
// chain, grouped by section, with a bar chart of the selected row across the
// stores. Looks like the detail window (Tahoma, striped rows, Esc closes).
//
// The handlers below throw; the signals of the controls run them through the
// error guard. Tests call them as the user's clicks would.
class StoresWindow : public QDialog {
    Q_OBJECT
public:
    explicit StoresWindow(QWidget* parent = nullptr);
    ~StoresWindow() override;

    void setGrid(StoresGrid grid);
    // The line under the title: the dates the grid shows.
    void setSubtitle(const QString& text);
    // "Data do cálculo: 15/03/2019", or in comparison mode
    // "Diferença entre 15/03/2019 e 14/03/2019", dates as the user writes them.
    static QString datesSubtitle(const QDate& calculation, const QDate& comparison, bool compare);
    // The dates the grid shows: the subtitle, the chart's title and the names
    // proposed for the files ("Lojas lado a lado - 15-03-2019.xlsx").
    void setDates(const QDate& calculation, const QDate& comparison, bool compare);
    // The dates as a file name carries them: "15-03-2019", or in comparison
    // mode "15-03-2019 comparado a 14-03-2019"; empty before setDates.
    const QString& fileDates() const { return fileDates_; }
    // The names proposed by "Exportar" and "Salvar gráfico...".
    QString proposedExportName() const;
    QString proposedChartName() const;

    // Opens the detail of a figure for a store: the board's label and the
    // store's lower-case code.
    using DrillHandler = std::function<void(const std::string& label, const std::string& store)>;
    void setDrillHandler(DrillHandler handler);

    QTableView* grid() const { return grid_; }
    // The grid's notices, one line each, in red; hidden when there are none.
    QLabel* notices() const { return notices_; }
    StoresGridModel* model() const { return model_; }
    StoresChart* chart() const { return chart_; }
    QPushButton* exportButton() const { return exportButton_; }
    QPushButton* chartButton() const { return chartButton_; }

    // --- handlers
    // A column title: the caption column restores board order; a store or
    // "Rede" sorts each section by it, largest first, and again the other way.
    void titleClick(int modelColumn);
    // Opens the figure's detail for the cell's store when the figure is a link;
    // false when there is nothing to open.
    bool cellDoubleClick(const QModelIndex& index);
    // Shows the chart of the model row's figure (nothing for a heading).
    void rowSelected(int modelRow);
    // "Exportar": asks for a file and writes the grid as shown, XLSX or CSV.
    void ExportarClick();
    void exportTo(const QString& path) const;
    // "Salvar gráfico...": asks for a file and writes the chart as PNG.
    void SalvarGraficoClick();

    // The rows in the order the grid shows them.
    std::vector<std::size_t> shownOrder() const;

private:
    void buildLayout();
    void wireHandlers();

    QLabel* subtitle_ = nullptr;
    QLabel* notices_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QTableView* grid_ = nullptr;
    StoresGridModel* model_ = nullptr;
    StoresChart* chart_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* chartButton_ = nullptr;
    DrillHandler drill_;
    QString fileDates_;
};

} // namespace lumeto::dashboard
