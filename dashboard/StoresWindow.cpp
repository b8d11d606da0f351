/*
 * Runs the window that sets the stores side by side: a sortable grid above a chart of the selected
 * row, with export to a file and to PNG. The constructor builds the widgets and then connects
 * them. setGrid fills the model and empties the chart; from then on each change of current row
 * reaches rowSelected, which feeds the chart. The chart takes its date text when a row is shown,
 * so setDates belongs before the first selection. The sort state lives in the model, and the
 * export reads it from there.
 */
#include "dashboard/StoresWindow.h"

#include "dashboard/BoardText.h"
#include "dashboard/StoresChart.h"
#include "dashboard/StoresGridModel.h"
#include "detail/WindowLook.h"
#include "platform/ui/ErrorGuard.h"
#include "platform/ui/SaveFolder.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace lumeto::dashboard {

StoresWindow::StoresWindow(QWidget* parent) : QDialog(parent) {
    buildLayout();
    wireHandlers();
}

StoresWindow::~StoresWindow() = default;

void StoresWindow::buildLayout() {
    setObjectName(QStringLiteral("frmLojas"));
    setWindowTitle(QStringLiteral("Lojas lado a lado"));
    detail::applyDetailLook(*this);
    resize(1280, 760);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 0);
    layout->setSpacing(3);

    subtitle_ = new QLabel(this);
    subtitle_->setObjectName(QStringLiteral("lblDatas"));
    // Arial: Tahoma's bold spaces the slashes of a date apart.
    QFont bold(QStringLiteral("Arial"));
    bold.setPointSize(9);
    bold.setBold(true);
    subtitle_->setFont(bold);
    // Hidden while empty, so it takes no height; setSubtitle shows it once there is text. The
    // notices label below works the same way through setGrid.
    subtitle_->hide();
    layout->addWidget(subtitle_);

    notices_ = new QLabel(this);
    notices_->setObjectName(QStringLiteral("lblAvisos"));
    notices_->setFont(bold);
    QPalette red = notices_->palette();
    red.setColor(QPalette::WindowText, QColor(resources::kNegativeRed.r, resources::kNegativeRed.g,
                                              resources::kNegativeRed.b));
    notices_->setPalette(red);
    notices_->hide();
    layout->addWidget(notices_);

    model_ = new StoresGridModel(this);
    // The model answers the font role itself, so the dialog's font has to be handed to it.
    model_->setFont(font());
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setWordWrap(false);
    grid_->setCornerButtonEnabled(false);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is fixed from the font, with 4 pixels to spare, rather than measured row by row.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
    auto* header = grid_->horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    // A new grid is in board order, so there is no arrow until titleClick sorts by a column.
    header->setSortIndicatorShown(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setMinimumSectionSize(40);

    chart_ = new StoresChart(this);
    chart_->setMinimumHeight(220);

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->addWidget(grid_);
    splitter_->addWidget(chart_);
    splitter_->setStretchFactor(0, 3);
    splitter_->setStretchFactor(1, 2);
    splitter_->setSizes({440, 300});
    splitter_->setChildrenCollapsible(false);
    layout->addWidget(splitter_, 1);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Panel3"));
    auto* stripBox = new QHBoxLayout(strip);
    stripBox->setContentsMargins(0, 2, 0, 3);
    auto* esc = detail::escapeHint(strip);
    stripBox->addWidget(esc, 0, Qt::AlignBottom);
    stripBox->addStretch(1);
    exportButton_ = new QPushButton(QStringLiteral("Exportar"), strip);
    exportButton_->setObjectName(QStringLiteral("btnExportar"));
    exportButton_->setToolTip(QStringLiteral("Gravar a grade em XLSX ou CSV"));
    // Push buttons in a QDialog are auto-default, so without this Enter could press one of them
    // while the user is in the grid.
    exportButton_->setAutoDefault(false);
    chartButton_ = new QPushButton(QStringLiteral("Salvar gráfico..."), strip);
    chartButton_->setObjectName(QStringLiteral("btnSalvarGrafico"));
    chartButton_->setToolTip(QStringLiteral("Gravar o gráfico da linha selecionada em PNG"));
    chartButton_->setAutoDefault(false);
    // There is nothing to save until rowSelected shows a figure row.
    chartButton_->setEnabled(false);
    stripBox->addWidget(exportButton_);
    stripBox->addWidget(chartButton_);
    layout->addWidget(strip);
}

// Relies on buildLayout having set the model: the view makes its selection model then, and giving
// the view another model would leave the connection below on the old one.
void StoresWindow::wireHandlers() {
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { ui::guard(this, [&] { titleClick(column); }); });
    connect(grid_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { ui::guard(this, [&] { cellDoubleClick(index); }); });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // With no current row the index gives -1, which rowSelected treats like a heading.
                ui::guard(this, [&] { rowSelected(current.row()); });
            });
    connect(exportButton_, &QPushButton::clicked, this,
            ui::guarded(this, [this] { ExportarClick(); }));
    connect(chartButton_, &QPushButton::clicked, this,
            ui::guarded(this, [this] { SalvarGraficoClick(); }));
}

void StoresWindow::setGrid(StoresGrid grid) {
    QStringList lines;
    // The notices are read before the grid is moved into the model below.
    for (const std::string& n : grid.notices)
        lines.push_back(QString::fromStdString(n));
    notices_->setText(lines.join(QLatin1Char('\n')));
    notices_->setVisible(!lines.isEmpty());
    // Spans belong to the view and are set by row number, so those of the former grid could lie
    // across figure rows of the new one.
    grid_->clearSpans();
    model_->setGrid(std::move(grid));
    // Despite its name this counts all model rows, figures included; isHeading picks out the
    // headings. Their spans outlast a sort, because sorting moves rows only within a section and
    // each heading stays at its row.
    const int headings = model_->rowCount();
    for (int r = 0; r < headings; ++r)
        if (model_->isHeading(r))
            grid_->setSpan(r, 0, 1, model_->columnCount());
    grid_->resizeColumnsToContents();
    // Every store column as wide as the widest, so the chain reads evenly.
    int widest = 0;
    // Column 0 holds the captions and is left out. Store columns measured at 70, 82 and 64 all
    // become 88.
    for (int c = 1; c < model_->columnCount(); ++c)
        widest = std::max(widest, grid_->columnWidth(c));
    for (int c = 1; c < model_->columnCount(); ++c)
        grid_->setColumnWidth(c, widest + 6);
    grid_->setColumnWidth(0, grid_->columnWidth(0) + 10);
    // A model reset drops the current row without a currentRowChanged signal, so the chart and its
    // button are reset by hand.
    chart_->clearRow();
    chartButton_->setEnabled(false);
}

void StoresWindow::setSubtitle(const QString& text) {
    subtitle_->setText(text);
    subtitle_->setVisible(!text.isEmpty());
}

QString StoresWindow::datesSubtitle(const QDate& calculation, const QDate& comparison,
                                    bool compare) {
    auto text = [](const QDate& d) {
        return QString::fromStdString(FormatSettings::current().formatDate(toDateDays(d)));
    };
    // Both dates go into one arg call, which fills the two places in a single pass.
    return compare
               ? QStringLiteral("Diferença entre %1 e %2").arg(text(calculation), text(comparison))
               : QStringLiteral("Data do cálculo: %1").arg(text(calculation));
}

// Keeps the dates in three forms: the subtitle, the part used in file names, and the text for the
// chart's title. A chart already showing a row keeps its title until the next showRow.
void StoresWindow::setDates(const QDate& calculation, const QDate& comparison, bool compare) {
    setSubtitle(datesSubtitle(calculation, comparison, compare));
    // Day first with dashes: no reader takes it the other way round, and a
    // file name takes no slash.
    const auto file = [](const QDate& d) { return d.toString(QStringLiteral("dd-MM-yyyy")); };
    fileDates_ = compare ? file(calculation) + QStringLiteral(" comparado a ") + file(comparison)
                         : file(calculation);
    const auto text = [](const QDate& d) {
        return QString::fromStdString(FormatSettings::current().formatDate(toDateDays(d)));
    };
    chart_->setDateText(
        compare ? QStringLiteral("diferença entre %1 e %2").arg(text(calculation), text(comparison))
                : text(calculation));
}

QString StoresWindow::proposedExportName() const {
    return QStringLiteral("Lojas lado a lado") +
           (fileDates_.isEmpty() ? QString() : QStringLiteral(" - ") + fileDates_) +
           QStringLiteral(".xlsx");
}

QString StoresWindow::proposedChartName() const {
    // An absent part is left out together with its dash, so with neither a row nor dates the name
    // is the first word alone. The extension is added after the cleaning.
    QString name = QStringLiteral("Gráfico");
    if (!chart_->rowName().isEmpty())
        name += QStringLiteral(" - ") + chart_->rowName();
    if (!fileDates_.isEmpty())
        name += QStringLiteral(" - ") + fileDates_;
    // "Movimento - Caixa/Banco › Total Geral"
    return ui::plainFileName(name) + QStringLiteral(".png");
}

void StoresWindow::setDrillHandler(DrillHandler handler) {
    drill_ = std::move(handler);
}

void StoresWindow::titleClick(int modelColumn) {
    const auto column = StoresGridModel::gridColumn(modelColumn);
    auto* header = grid_->horizontalHeader();
    // The selected figure stays selected wherever its row goes.
    const auto selected = model_->gridRow(grid_->currentIndex().row());
    // The caption's title is the way back to board order.
    if (!column) {
        model_->sortRows(std::nullopt, false);
        header->setSortIndicatorShown(false);
    } else {
        // Compared before sortRows overwrites the state. The first click on a column sorts it
        // descending, the second ascending, the third descending again; a click on another column
        // starts over with descending.
        const bool again = model_->sortColumn() == column;
        const bool descending = again ? !model_->sortDescending() : true;
        model_->sortRows(column, descending);
        header->setSortIndicatorShown(true);
        header->setSortIndicator(modelColumn,
                                 descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    if (selected) {
        // Selecting the row makes it current again, which sends it through rowSelected and shows
        // its chart anew. scrollTo then depends on that current index.
        grid_->selectRow(model_->modelRow(*selected));
        grid_->scrollTo(grid_->currentIndex(), QAbstractItemView::PositionAtCenter);
    }
}

// Returns true only when the drill handler was called.
bool StoresWindow::cellDoubleClick(const QModelIndex& index) {
    const auto row = model_->gridRow(index.row());
    const auto column = StoresGridModel::gridColumn(index.column());
    const StoresGrid& grid = model_->grid();
    // Headings, the caption column and a column past the last store code, such as a chain total,
    // have no single store to open.
    if (!row || !column || *column >= grid.codes.size())
        return false;
    const StoresRowDef& def = *grid.rows[*row].def;
    // Rows without a drill kind do nothing, and neither does any row while no handler is set.
    if (def.drillKind.empty() || !drill_)
        return false;
    // Passes the store's code, not the name shown in the header, and the row's label, which
    // openStores turns into a kind of detail.
    drill_(def.label, grid.codes[*column]);
    return true;
}

void StoresWindow::rowSelected(int modelRow) {
    // Model rows count the headings: row 0 is the first section's heading and row 1 its first
    // figure. The chart needs the grid's own row number, so the sorted position must be translated
    // first.
    const auto row = model_->gridRow(modelRow);
    if (!row) {
        chart_->clearRow();
        chartButton_->setEnabled(false);
        return;
    }
    chart_->showRow(model_->grid(), *row);
    chartButton_->setEnabled(true);
}

// Works the order out again from the model's sort state, so an exported file has its rows as the
// table shows them.
std::vector<std::size_t> StoresWindow::shownOrder() const {
    return storesRowOrder(model_->grid(), model_->sortColumn(), model_->sortDescending());
}

void StoresWindow::exportTo(const QString& path) const {
    writeStoresFile(model_->grid(), shownOrder(), path.toStdString());
}

// An empty path means no file was chosen, and nothing is written.
void StoresWindow::ExportarClick() {
    const QString path = ui::askSavePath(this, QStringLiteral("Exportar"), proposedExportName(),
                                         {ui::kXlsxFile, ui::kCsvFile});
    if (!path.isEmpty())
        exportTo(path);
}

void StoresWindow::SalvarGraficoClick() {
    // The picture is always 1000 by 500, whatever size the chart has in the window.
    const QString path = ui::askSavePath(this, QStringLiteral("Salvar gráfico"),
                                         proposedChartName(), {ui::kPngFile});
    if (!path.isEmpty())
        chart_->savePng(path, {StoresChart::kPngWidth, StoresChart::kPngHeight});
}

} // namespace lumeto::dashboard
