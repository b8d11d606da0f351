/*
 * Adds the export and print buttons to the strip and connects them to the window's session. An
 * export goes from the menu through exportWithDialog and exportTo to writeDetailFile, which runs
 * under a progress window; printing hands DetailPages to a preview. Title, session and column
 * widths are read when an action runs, so the output follows the grid as it is then.
 */
#include "detail/DetailOutput.h"

#include "detail/DetailExport.h"
#include "detail/DetailPrint.h"
#include "detail/DetailSession.h"
#include "detail/UClique.h"
#include "platform/report/ReportPreview.h"
#include "platform/ui/ErrorGuard.h"
#include "platform/ui/SaveFolder.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <vector>

namespace lumeto::detail {

namespace {

const QString kXlsxFilter = QStringLiteral("Planilha Excel (*.xlsx)");
const QString kCsvFilter = QStringLiteral("Texto CSV (*.csv)");

// The grid's column widths in characters of its font, as a spreadsheet counts them.
std::vector<double> gridWidths(const QTableView& grid) {
    std::vector<double> out;
    // The floor of 1 prevents division by zero, and the double keeps fractions: 145 pixels at 10
    // per digit give 14.5.
    const double zero = std::max(1, grid.fontMetrics().horizontalAdvance(QLatin1Char('0')));
    for (int c = 0; c < grid.model()->columnCount(); ++c)
        out.push_back(grid.horizontalHeader()->sectionSize(c) / zero);
    return out;
}

} // namespace

// Qt's parent links own everything made here: this object belongs to the window, the buttons to
// the strip and the menu to its button.
DetailOutput::DetailOutput(TfrmLocalizarPedido& window, QWidget* strip)
    : QObject(&window), window_(window) {
    exportButton_ = new QPushButton(QStringLiteral("Exportar"), strip);
    exportButton_->setObjectName(QStringLiteral("btnExportar"));
    exportButton_->setToolTip(QStringLiteral("Gravar as linhas da grade em XLSX ou CSV"));
    // In a dialog, an auto-default button could be pressed by Enter in another field.
    exportButton_->setAutoDefault(false);
    exportMenu_ = new QMenu(exportButton_);
    xlsxAction_ = exportMenu_->addAction(QStringLiteral("Planilha Excel (XLSX)..."));
    csvAction_ = exportMenu_->addAction(QStringLiteral("Texto CSV..."));
    // With a menu set, a press opens it, so the work hangs on the two actions and not on clicked.
    exportButton_->setMenu(exportMenu_);
    printButton_ = new QPushButton(QStringLiteral("Imprimir"), strip);
    printButton_->setObjectName(QStringLiteral("btnImprimir"));
    printButton_->setToolTip(QStringLiteral("Imprimir as linhas da grade (Ctrl+P)"));
    printButton_->setShortcut(QKeySequence::Print);
    printButton_->setAutoDefault(false);
    // Exporting can throw ReportError, and Qt does not support exceptions leaving a slot, so the
    // handlers go through ui::guarded.
    connect(printButton_, &QPushButton::clicked, this, ui::guarded(&window_, [this] { print(); }));
    connect(xlsxAction_, &QAction::triggered, this,
            ui::guarded(&window_, [this] { exportWithDialog(true); }));
    connect(csvAction_, &QAction::triggered, this,
            ui::guarded(&window_, [this] { exportWithDialog(false); }));
}

QString DetailOutput::proposedName(const QString& ending) const {
    return QString::fromStdString(detailFileName(
        window_.session(), window_.windowTitle().toStdString(), ending.toStdString()));
}

bool DetailOutput::exportTo(const QString& path) {
    const std::string title = window_.windowTitle().toStdString();
    const std::vector<double> widths = gridWidths(*window_.grid());
    // The work captures title and widths by reference, so it must be finished when runWithProgress
    // returns.
    return runWithProgress(&window_, QStringLiteral("Gravando ") + path + QStringLiteral("..."),
                           [&](const reporting::SheetProgress& progress) {
                               writeDetailFile(window_.session(), title, path.toStdString(), widths,
                                               progress);
                           });
}

reporting::ReportPreview* DetailOutput::print() {
    const std::string title = window_.windowTitle().toStdString();
    reporting::ExportFilters filters;
    // No ending here, because the same name serves all five export formats.
    const std::string name = detailFileName(window_.session(), title, "");
    for (reporting::ExportCommon* common : std::initializer_list<reporting::ExportCommon*>{
             &filters.pdf, &filters.xlsx, &filters.html, &filters.xml, &filters.jpeg})
        common->defaultFileName = name;
    auto* preview =
        new reporting::ReportPreview(std::make_unique<DetailPages>(window_.session(), title),
                                     filters, window_.windowTitle(), &window_);
    // The preview is deleted on closing, so a caller must not keep the returned pointer beyond
    // that.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    // DetailPages counts its rows when built but reads cells as pages are drawn. Blocking input to
    // the other windows keeps the user from filtering or sorting the grid in between.
    preview->setWindowModality(Qt::ApplicationModal);
    preview->showOver(&window_);
    return preview;
}

void DetailOutput::exportWithDialog(bool xlsx) {
    const QString ending = xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
    QString path = QFileDialog::getSaveFileName(&window_, QStringLiteral("Exportar"),
                                                ui::proposedSavePath(proposedName(ending)),
                                                xlsx ? kXlsxFilter : kCsvFilter);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    ui::rememberSaveFolder(path);
    // writeDetailFile chooses the format by the ending, so the one picked in the menu must be
    // there: "lista" becomes "lista.csv", "lista.txt" becomes "lista.txt.csv", and "LISTA.CSV"
    // stays.
    if (!path.endsWith(ending, Qt::CaseInsensitive))
        path += ending;
    exportTo(path);
}

} // namespace lumeto::detail
