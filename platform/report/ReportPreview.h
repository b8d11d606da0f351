#pragma once

#include "platform/report/ExportSettings.h"
#include "platform/report/PageExport.h"
#include "platform/report/ReportPage.h"

#include <QMainWindow>
#include <QPrinter>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QToolBar;

namespace lumeto::reporting {

class PageView;

// The preview of a prepared page: shows it at 100 %, prints it, sets up the
// page, exports it with its five filters (each with a file dialog proposing
// the filter's default name, or quickly to that name), zooms, finds texts,
// copies the page as a picture, and saves or opens a prepared page.
class ReportPreview : public QMainWindow {
    Q_OBJECT
public:
    ReportPreview(PreparedPage page, ExportFilters filters, QString title,
                  QWidget* parent = nullptr);
    // A report of several pages of one paper: the navigator moves between
    // them; print and PDF take them all, the spreadsheet and HTML exports
    // all of them one below the other, JPEG and the clipboard the page shown.
    ReportPreview(std::vector<PreparedPage> pages, ExportFilters filters, QString title,
                  QWidget* parent = nullptr);
    // The same over pages made as they are shown, printed or written: only
    // the page shown is held.
    ReportPreview(std::unique_ptr<const PageSource> pages, ExportFilters filters, QString title,
                  QWidget* parent = nullptr);
    ~ReportPreview() override;

    // Shows the preview maximised over the owner's screen; "Fechar" and Esc close it.
    void showOver(QWidget* owner);

    const PreparedPage& page() const { return page_; } // the page shown
    int pageCount() const { return source_->pageCount(); }
    int currentPage() const { return current_; } // from 0
    void showPage(int index);                    // clamped to the pages
    double zoom() const;
    void setZoom(double factor);

    // The work behind the toolbar, without dialogs; each raises ReportError.
    void exportTo(ExportFormat format, const QString& path);
    void savePreparedPage(const QString& path);
    void openPreparedPage(const QString& path);
    // Marks the objects whose text contains `text` (case ignored) and
    // returns how many there are.
    int find(const QString& text);
    void copyPage();

    // Where quick exports go (the user's documents folder by default).
    void setQuickExportFolder(const QString& folder) { quickFolder_ = folder; }
    QString quickExportFolder() const { return quickFolder_; }
    // Replaces the error box, for callers that report otherwise.
    void setErrorReporter(std::function<void(const QString&)> reporter) {
        reportError_ = std::move(reporter);
    }

private:
    void buildActions();
    void exportWithDialog(ExportFormat format);
    void quickExport(ExportFormat format);
    void guarded(const std::function<void()>& work);
    void print();
    void pageSetup();
    void findNext();
    void pageShown();

    std::unique_ptr<const PageSource> source_;
    PreparedPage page_;
    int current_ = 0;
    ExportFilters filters_;
    QString title_;
    QPrinter printer_;
    PageView* view_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QLineEdit* findEdit_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QString lastFolder_;
    QString quickFolder_;
    std::function<void(const QString&)> reportError_;
    std::vector<int> matches_;
    std::size_t currentMatch_ = 0;
};

// The preview's toolbar and menu texts, for callers and tests.
QString exportActionText(ExportFormat format);

} // namespace lumeto::reporting
