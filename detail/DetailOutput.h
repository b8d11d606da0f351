#pragma once

#include "platform/report/ProgressWork.h"

#include <QObject>
#include <QString>

#include <functional>

class QMenu;
class QAction;
class QPushButton;
class QWidget;

namespace lumeto::reporting {
class ReportPreview;
}

namespace lumeto::detail {

class TfrmLocalizarPedido;

// The bottom strip's "Exportar" and "Imprimir" buttons of the detail window:
// the rows the grid shows, in its filter and order, as XLSX or CSV, or as
// printed pages in the report preview.
class DetailOutput : public QObject {
    Q_OBJECT
public:
    DetailOutput(TfrmLocalizarPedido& window, QWidget* strip);

    QPushButton* exportButton() const { return exportButton_; }
    QPushButton* printButton() const { return printButton_; }
    QMenu* exportMenu() const { return exportMenu_; }
    QAction* xlsxAction() const { return xlsxAction_; }
    QAction* csvAction() const { return csvAction_; }

    // The name the file dialog proposes: title and period, with the ending.
    QString proposedName(const QString& ending) const;
    // Writes the file with a progress window that Esc cancels; false when
    // cancelled, in which case no file is left. Throws ReportError.
    bool exportTo(const QString& path);
    // Opens the preview of the printed rows over the window; it closes itself.
    reporting::ReportPreview* print();

private:
    void exportWithDialog(bool xlsx);

    TfrmLocalizarPedido& window_;
    QPushButton* exportButton_;
    QPushButton* printButton_;
    QMenu* exportMenu_;
    QAction* xlsxAction_;
    QAction* csvAction_;
};

using reporting::runWithProgress;

} // namespace lumeto::detail
