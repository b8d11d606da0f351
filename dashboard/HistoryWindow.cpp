/*
 * Builds a dialog that loads a figure's values over a range of dates and shows them as a chart
 * with a table below. The range buttons and the search both end in load, which runs the callback
 * given at construction and keeps its result in history_. showHistory then redraws everything from
 * history_ and the choice in the combo box, so changing that choice fetches nothing. The export
 * and the proposed file names read the same history_, so they follow the last load and not the
 * dates now in the boxes.
 */
#include "dashboard/HistoryWindow.h"

#include "board/Board.h"
#include "board/StoresGrid.h"
#include "dashboard/BoardText.h"
#include "dashboard/HistoryChart.h"
#include "detail/TransferPump.h"
#include "detail/WindowLook.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/ErrorGuard.h"
#include "platform/ui/QtText.h"
#include "platform/ui/SaveFolder.h"
#include "site/Stores.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <stdexcept>

namespace lumeto::dashboard {

namespace {

// Follows the current format settings, so it suits the table and not a file name.
QString shownDate(DateDays d) {
    return ui::qs(FormatSettings::current().formatDate(d));
}

// A slash would split the name into folders, so 14/02/2019 becomes 14-02-2019.
QString fileDate(DateDays d) {
    return QString::fromStdString(historyDate(d)).replace(QLatin1Char('/'), QLatin1Char('-'));
}

} // namespace

// The controls are filled before their signals are connected: the first entry added to cbLinhas
// changes its index, which would otherwise call linesChanged in the middle of the build. Nothing
// is fetched here; showHistory runs on an empty history_ and leaves the prompt to choose a range.
HistoryWindow::HistoryWindow(HistoryFigure figure, int storeIndex, const QDate& end, Fetch fetch,
                             QWidget* parent)
    : QDialog(parent), figure_(std::move(figure)), storeIndex_(storeIndex), end_(end),
      fetch_(std::move(fetch)) {
    buildLayout();
    wireHandlers();
    dtAte->setDate(end_);
    // Both ends count, so 29 days back makes a range of 30: an end of 15-03-2019 starts on
    // 14-02-2019.
    dtDe->setDate(end_.addDays(-29));
    showHistory();
}

HistoryWindow::~HistoryWindow() = default;

void HistoryWindow::buildLayout() {
    setObjectName(QStringLiteral("frmHistorico"));
    setWindowTitle(QStringLiteral("Histórico — ") + ui::qs(figure_.caption));
    detail::applyDetailLook(*this);
    resize(1100, 720);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 0);
    layout->setSpacing(3);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 2, 0, 2);
    auto button = [&](const QString& text, const char* name) {
        auto* b = new QPushButton(text, bar);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a dialog are auto-default, so Enter in a date box would also click one
        // of them, besides running the search.
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    range30 = button(QStringLiteral("30 dias"), "btn30");
    range90 = button(QStringLiteral("90 dias"), "btn90");
    range365 = button(QStringLiteral("365 dias"), "btn365");
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("De"), bar));
    dtDe = new ui::DateBox(bar);
    dtDe->setObjectName(QStringLiteral("dtDe"));
    row->addWidget(dtDe);
    row->addWidget(new QLabel(QStringLiteral("até"), bar));
    dtAte = new ui::DateBox(bar);
    dtAte->setObjectName(QStringLiteral("dtAte"));
    row->addWidget(dtAte);
    btnBuscar = button(QStringLiteral("Buscar"), "btnBuscar");
    row->addSpacing(12);
    row->addWidget(new QLabel(QStringLiteral("Linhas"), bar));
    cbLinhas = new QComboBox(bar);
    cbLinhas->setObjectName(QStringLiteral("cbLinhas"));
    // Only a summed figure has a chain line, so only then do the entries name it.
    const QString chain = figure_.summed ? QStringLiteral(" e ") + ui::qs(kChainTitle) : QString();
    if (storeIndex_ >= 0)
        cbLinhas->addItem(ui::qs(site::stores()[std::size_t(storeIndex_)].caption) + chain);
    else if (figure_.summed)
        cbLinhas->addItem(ui::qs(kChainTitle));
    // Has to stay the last entry: shownStores and fileStore know it by its position, not by its
    // text. With no store and no sum it is the sole entry, and so the current one.
    cbLinhas->addItem(QStringLiteral("Todas as lojas") + chain);
    row->addWidget(cbLinhas);
    row->addStretch(1);
    layout->addWidget(bar);

    lblProgresso = new QLabel(this);
    lblProgresso->setObjectName(QStringLiteral("lblProgresso"));
    layout->addWidget(lblProgresso);

    chart = new HistoryChart(this);
    chart->setMinimumHeight(260);
    table_ = new QStandardItemModel(this);
    grid = new QTableView(this);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    // The view does not own its model; table_ is freed as a child of the window.
    grid->setModel(table_);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(chart);
    splitter->addWidget(grid);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({440, 240});
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter, 1);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("Panel3"));
    auto* stripBox = new QHBoxLayout(strip);
    stripBox->setContentsMargins(0, 2, 0, 3);
    stripBox->addWidget(detail::escapeHint(strip), 0, Qt::AlignBottom);
    stripBox->addStretch(1);
    btnExportar = new QPushButton(QStringLiteral("Exportar"), strip);
    btnExportar->setObjectName(QStringLiteral("btnExportar"));
    btnExportar->setToolTip(QStringLiteral("Gravar a tabela em XLSX ou CSV"));
    btnExportar->setAutoDefault(false);
    btnSalvarGrafico = new QPushButton(QStringLiteral("Salvar gráfico..."), strip);
    btnSalvarGrafico->setObjectName(QStringLiteral("btnSalvarGrafico"));
    btnSalvarGrafico->setToolTip(QStringLiteral("Gravar o gráfico em PNG"));
    btnSalvarGrafico->setAutoDefault(false);
    stripBox->addWidget(btnExportar);
    stripBox->addWidget(btnSalvarGrafico);
    layout->addWidget(strip);
}

void HistoryWindow::wireHandlers() {
    connect(range30, &QPushButton::clicked, this, ui::guarded(this, [this] { rangeClick(30); }));
    connect(range90, &QPushButton::clicked, this, ui::guarded(this, [this] { rangeClick(90); }));
    connect(range365, &QPushButton::clicked, this, ui::guarded(this, [this] { rangeClick(365); }));
    connect(btnBuscar, &QPushButton::clicked, this, ui::guarded(this, [this] { BuscarClick(); }));
    // Enter in a date box searches, as the board's refreshes.
    for (ui::DateBox* box : {dtDe, dtAte})
        connect(box, &QLineEdit::returnPressed, this, ui::guarded(this, [this] { BuscarClick(); }));
    // Fires for a change made by code as well as by the user, so setting the index is enough to
    // redraw.
    connect(cbLinhas, &QComboBox::currentIndexChanged, this,
            ui::guarded(this, [this] { linesChanged(); }));
    connect(btnExportar, &QPushButton::clicked, this,
            ui::guarded(this, [this] { ExportarClick(); }));
    connect(btnSalvarGrafico, &QPushButton::clicked, this,
            ui::guarded(this, [this] { SalvarGraficoClick(); }));
}

// Gives indices into site::stores(), then the chain if the figure is summed. With store 2 selected
// and a summed figure, the first entry gives 2 and kChain; with no store selected it gives kChain
// alone.
std::vector<int> HistoryWindow::shownStores() const {
    std::vector<int> out;
    const bool every = cbLinhas->currentIndex() == cbLinhas->count() - 1;
    if (every)
        for (std::size_t s = 0; s < site::stores().size(); ++s)
            out.push_back(int(s));
    else if (storeIndex_ >= 0)
        out.push_back(storeIndex_);
    if (figure_.summed)
        out.push_back(HistoryGap::kChain);
    return out;
}

// Also empty when the chain is shown alone, as there is no store index to give; fileBase then
// leaves the store out of the name.
std::optional<int> HistoryWindow::fileStore() const {
    const bool every = cbLinhas->currentIndex() == cbLinhas->count() - 1;
    if (every || storeIndex_ < 0)
        return std::nullopt;
    return storeIndex_;
}

// Counts back from end_, not from the date in dtAte, so whatever was typed there is replaced. Both
// ends count, hence 1 - days: 90 moves the start back 89 days.
void HistoryWindow::rangeClick(int days) {
    dtAte->setDate(end_);
    dtDe->setDate(end_.addDays(1 - days));
    load(toDateDays(dtDe->date()), toDateDays(dtAte->date()));
}

void HistoryWindow::BuscarClick() {
    // Both boxes checked first, so each refused one shows its hint.
    const bool from = dtDe->accept();
    const bool to = dtAte->accept();
    if (!from || !to)
        throw std::runtime_error("Data inválida: " +
                                 (from ? dtAte->hint() : dtDe->hint()).toStdString());
    const DateDays first = toDateDays(dtDe->date());
    const DateDays last = toDateDays(dtAte->date());
    if (const std::string why = historyRangeProblem(first, last); !why.empty())
        throw std::runtime_error(why);
    load(first, last);
}

// A call that arrives while fetch_ is still running returns silently, so two loads never overlap
// on history_.
void HistoryWindow::load(DateDays first, DateDays last) {
    if (loading_)
        return;
    // rangeClick comes here without a check of its own; for BuscarClick this repeats one already
    // passed.
    if (const std::string why = historyRangeProblem(first, last); !why.empty())
        throw std::runtime_error(why);
    loading_ = true;
    // Clears the flag on every way out, a throw included; left set, it would make each later load
    // return at once.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{loading_};
    setCursor(Qt::BusyCursor);
    detail::TransferPump pump;
    HistoryOptions options;
    // The callback refers to the local pump, so it is valid only during the fetch_ call below.
    options.progress = [&](std::size_t n, std::size_t total) {
        lblProgresso->setText(detail::TransferPump::waitText(
            QStringLiteral("Buscando... ") + ui::qs(historyProgressText(n, total))));
        // Paints run, input is held; Esc cancels.
        return pump.progress(0, -1);
    };
    try {
        // Assigned only once fetch_ returns, so a load that throws leaves the former history_ in
        // place, with its chart and table. A cancelled load returns normally and is shown like a
        // full one.
        history_ = fetch_(first, last, options);
    } catch (...) {
        // The waiting text and cursor would otherwise outlast the failed load; the error itself
        // goes on to the caller.
        unsetCursor();
        lblProgresso->clear();
        throw;
    }
    unsetCursor();
    showHistory();
}

void HistoryWindow::linesChanged() {
    showHistory();
}

// The chart comes first, because the gap count and the table columns are read from chart->lines().
// Each line needs an entry for each date, since the loops index its values by the position in
// history_.dates.
void HistoryWindow::showHistory() {
    const std::vector<int> stores = shownStores();
    chart->showHistory(history_, stores);
    const std::size_t total = history_.dates.size();
    if (total == 0) {
        lblProgresso->setText(QStringLiteral("Escolha o período: 30, 90 ou 365 dias, ou duas "
                                             "datas e Buscar."));
    } else {
        std::size_t gaps = 0;
        // Counts days, not cells: the break stops at the first line without a value, so a day
        // missing in three lines adds 1.
        for (std::size_t i = 0; i < total; ++i)
            for (const auto& line : chart->lines())
                if (!line.values[i]) {
                    ++gaps;
                    break;
                }
        QString text = history_.cancelled ? QStringLiteral("Busca cancelada: ") +
                                                ui::qs(historyProgressText(history_.done, total)) +
                                                QStringLiteral(" buscados")
                                          : ui::qs(historyProgressText(total, total));
        if (gaps > 0)
            text +=
                QStringLiteral(" · %1 sem valor (passe o mouse para ver por quê)")
                    .arg(gaps == 1 ? QStringLiteral("1 dia") : QStringLiteral("%1 dias").arg(gaps));
        lblProgresso->setText(text);
    }

    // Clearing drops the headers along with the rows, so they are set again for the lines now
    // shown: the date in column 0, then a column per line in the chart's order.
    table_->clear();
    QStringList headers{QStringLiteral("Data")};
    for (const auto& line : chart->lines())
        headers.push_back(line.name);
    table_->setHorizontalHeaderLabels(headers);
    for (std::size_t i = 0; i < total; ++i) {
        QList<QStandardItem*> items;
        auto* date = new QStandardItem(shownDate(history_.dates[i]));
        items.push_back(date);
        for (const auto& line : chart->lines()) {
            auto* cell = new QStandardItem;
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (const auto v = line.values[i]) {
                cell->setText(ui::qs(figureString(*v)));
                // The sign is read from the formatted text, so the red agrees with what the cell
                // shows.
                if (figureString(*v).front() == '-')
                    cell->setForeground(QColor(resources::kNegativeRed.r, resources::kNegativeRed.g,
                                               resources::kNegativeRed.b));
            } else {
                // A gap, never a zero: the dash, and why on hovering.
                cell->setText(ui::qs(kMissingText));
                cell->setTextAlignment(Qt::AlignCenter);
                // Looked up by date position and store; a missing value with no gap recorded keeps
                // the dash without a tooltip.
                if (const HistoryGap* gap = history_.gap(i, line.store))
                    cell->setToolTip(ui::qs(gap->reason));
            }
            items.push_back(cell);
        }
        // The model takes ownership of the items, and the next clear deletes them.
        table_->appendRow(items);
    }
    grid->resizeColumnsToContents();
    // With no dates there is nothing to write, so both buttons stay off from the constructor until
    // a load brings some.
    btnExportar->setEnabled(total > 0);
    btnSalvarGrafico->setEnabled(total > 0);
}

// The dates come from history_, so the name matches the data written even after the boxes were
// edited. Before a load the name has no dates at all.
QString HistoryWindow::fileBase() const {
    QString name = QStringLiteral("Histórico - ") + ui::qs(figure_.caption);
    if (const auto store = fileStore())
        name += QStringLiteral(" - ") + ui::qs(site::stores()[std::size_t(*store)].caption);
    if (!history_.dates.empty())
        name += QStringLiteral(" - ") + fileDate(history_.dates.front()) + QStringLiteral(" a ") +
                fileDate(history_.dates.back());
    // "Faturamento › Vendas"
    return ui::plainFileName(name);
}

QString HistoryWindow::proposedExportName() const {
    return fileBase() + QStringLiteral(".xlsx");
}

QString HistoryWindow::proposedChartName() const {
    return fileBase() + QStringLiteral(".png");
}

// Writes from history_, not from the cells of table_; the choice in the combo box reaches the file
// only through fileStore.
void HistoryWindow::exportTo(const QString& path) const {
    writeHistoryFile(history_, path.toStdString(), fileStore());
}

void HistoryWindow::ExportarClick() {
    const QString path = ui::askSavePath(this, QStringLiteral("Exportar"), proposedExportName(),
                                         {ui::kXlsxFile, ui::kCsvFile});
    // An empty path means no file was chosen, and nothing is written.
    if (!path.isEmpty())
        exportTo(path);
}

void HistoryWindow::SalvarGraficoClick() {
    const QString path = ui::askSavePath(this, QStringLiteral("Salvar gráfico"),
                                         proposedChartName(), {ui::kPngFile});
    // The picture takes its size from the chart's constants, so it does not depend on how large
    // the window is.
    if (!path.isEmpty())
        chart->savePng(path, {HistoryChart::kPngWidth, HistoryChart::kPngHeight});
}

} // namespace lumeto::dashboard
