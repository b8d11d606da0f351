/*
 * Shows a report in a scrolled window with a toolbar, and does the export, print, search and file
 * work behind its buttons. The page source makes pages on demand; the one shown is copied into
 * page_, and the view draws through a pointer to that same member, so a change of page_ must be
 * followed by setPage on the view. Search, clipboard and JPEG work on page_, while printing and a
 * PDF of several pages go back to the source. Actions that touch files, the printer or the
 * clipboard run through guarded, which turns an exception into a message. Matches are object
 * indexes of the page shown and are dropped when it changes.
 */
#include "platform/report/ReportPreview.h"

#include "platform/ui/ErrorGuard.h"
#include "platform/ui/SaveFolder.h"

#include "platform/report/PageExport.h"
#include "platform/report/PageFile.h"
#include "platform/report/PagePainter.h"
#include "platform/report/ProgressWork.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>

namespace lumeto::reporting {

// Both export menus are filled from this list in this order; a format left out would have no menu
// entry.
constexpr ExportFormat allFormats[] = {ExportFormat::Pdf, ExportFormat::Xlsx, ExportFormat::Html,
                                       ExportFormat::Xml, ExportFormat::Jpeg};

// Also gives the export file dialog its title. The switch has no default, so a compiler that
// checks enum switches can point out a format added without a label.
QString exportActionText(ExportFormat format) {
    switch (format) {
    case ExportFormat::Pdf:
        return QStringLiteral("Exportar para PDF");
    case ExportFormat::Xlsx:
        return QStringLiteral("Exportar para Excel 2007 (XLSX)");
    case ExportFormat::Html:
        return QStringLiteral("Exportar para HTML");
    case ExportFormat::Xml:
        return QStringLiteral("Exportar para Excel (XML)");
    case ExportFormat::Jpeg:
        return QStringLiteral("Exportar para imagem JPEG");
    }
    // Reached only by a value that is none of the enumerators; the text is then null.
    return {};
}

namespace {

// The dialog filters by the patterns in brackets; the words before them are for the user.
QString fileFilter(ExportFormat format) {
    switch (format) {
    case ExportFormat::Pdf:
        return QStringLiteral("Arquivo PDF (*.pdf)");
    case ExportFormat::Xlsx:
        return QStringLiteral("Pasta de trabalho do Excel (*.xlsx)");
    case ExportFormat::Html:
        return QStringLiteral("Página HTML (*.html *.htm)");
    case ExportFormat::Xml:
        return QStringLiteral("Planilha XML do Excel (*.xml)");
    case ExportFormat::Jpeg:
        return QStringLiteral("Imagem JPEG (*.jpg *.jpeg)");
    }
    return {};
}

// Counted on both sides of the sheet: sizeHint adds it twice, and the fit-to-width zoom takes it
// twice from the viewport.
constexpr int pageFrame = 12; // grey border around the sheet, in pixels

} // namespace

// The sheet at the chosen zoom, with the matches of a search outlined.
namespace {

// The pages one below the other on one long sheet, for the exports that
// write a single page.
PreparedPage stackedPage(const PageSource& pages) {
    // Paper width and margins come from the first page, so the pages are expected to share one
    // paper. There must be at least one page, which the preview's constructor sees to.
    PreparedPage out;
    out.setup = pages.page(0).setup;
    // The height starts at 0 and doubles as the running offset: with pages of 210 mm, objects of
    // the second page move down by 210 and those of the third by 420, and the sheet ends 630 high.
    out.setup.paperHeight = 0;
    for (int i = 0; i < pages.pageCount(); ++i) {
        PreparedPage p = pages.page(i);
        for (ReportObject& o : p.objects) {
            o.rect.y += out.setup.paperHeight;
            // p is this pass's own copy of the page, so its objects can be moved out of it.
            out.objects.push_back(std::move(o));
        }
        // Added after the objects are placed, since a page starts where the one before it ended.
        out.setup.paperHeight += p.setup.paperHeight;
    }
    return out;
}

} // namespace

// The widget inside the scroll area. It holds a pointer to a page that belongs to the preview, and
// sizes itself to the paper at the current zoom, which tells the scroll area how far it can
// scroll.
class PageView : public QWidget {
public:
    explicit PageView(QWidget* parent) : QWidget(parent) {}

    // Also called when the address is the same but the page behind it is new. The matches go
    // because they index the old page's objects, and the size is taken again because the paper may
    // differ.
    void setPage(const PreparedPage* page) {
        page_ = page;
        matches_.clear();
        updateGeometry();
        resize(sizeHint());
        update();
    }
    // The matches can stay: they are object indexes, and their pixels are worked out afresh at
    // each paint.
    void setZoom(double z) {
        zoom_ = z;
        resize(sizeHint());
        update();
    }
    double zoom() const { return zoom_; }
    // m holds indexes into the page's objects, while current is a position within m.
    void setMatches(std::vector<int> m, int current) {
        matches_ = std::move(m);
        current_ = current;
        update();
    }
    QRectF paperRect() const {
        // There are 25.4 mm to the inch: at 96 dots per inch and zoom 1, a sheet 297 mm wide takes
        // about 1122.5 pixels.
        const double pxPerMm = logicalDpiX() / 25.4 * zoom_;
        return QRectF(pageFrame, pageFrame, page_->setup.paperWidth * pxPerMm,
                      page_->setup.paperHeight * pxPerMm);
    }
    // In the widget's own coordinates, which both the outlines and ensureVisible need. The index
    // is not checked here, so it must belong to the page now set.
    QRect objectArea(int index) const {
        return objectRect(*page_, page_->objects[static_cast<std::size_t>(index)], paperRect())
            .toAlignedRect();
    }
    QSize sizeHint() const override {
        // paperRect reads through page_, so the case without a page has to leave first.
        if (!page_)
            return {};
        const QRectF r = paperRect();
        return QSize(static_cast<int>(r.width()) + 2 * pageFrame,
                     static_cast<int>(r.height()) + 2 * pageFrame);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(128, 128, 128));
        if (!page_)
            return;
        paintPage(*page_, p, paperRect(), true);
        // Drawn after the page, so that no object covers an outline. The current match is orange,
        // the others blue.
        for (std::size_t i = 0; i < matches_.size(); ++i) {
            QPen pen(i == static_cast<std::size_t>(current_) ? QColor(255, 128, 0)
                                                             : QColor(0, 120, 215));
            pen.setWidth(2);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(objectArea(matches_[i]));
        }
    }

private:
    const PreparedPage* page_ = nullptr;
    double zoom_ = 1.0;
    std::vector<int> matches_;
    int current_ = 0;
};

// The constructors for a page and for a list both end in the one that takes a source; a single
// page becomes a list of one.
ReportPreview::ReportPreview(PreparedPage page, ExportFilters filters, QString title,
                             QWidget* parent)
    : ReportPreview(std::vector<PreparedPage>{std::move(page)}, std::move(filters),
                    std::move(title), parent) {}

ReportPreview::ReportPreview(std::vector<PreparedPage> pages, ExportFilters filters, QString title,
                             QWidget* parent)
    : ReportPreview(std::make_unique<PageList>(std::move(pages)), std::move(filters),
                    std::move(title), parent) {}

ReportPreview::ReportPreview(std::unique_ptr<const PageSource> pages, ExportFilters filters,
                             QString title, QWidget* parent)
    : QMainWindow(parent), source_(std::move(pages)), filters_(std::move(filters)),
      title_(std::move(title)), printer_(QPrinter::HighResolution) {
    // A missing or empty source is replaced by one blank default page. From here on pageCount() is
    // at least 1, which page(0) below and the clamp in showPage rely on.
    if (!source_ || source_->pageCount() <= 0)
        source_ = std::make_unique<PageList>(std::vector<PreparedPage>(1));
    page_ = source_->page(0);
    setObjectName(QStringLiteral("frxPreviewForm"));
    setWindowTitle(QStringLiteral("Visualizar - ") + title_);
    // Two folders are kept apart: the dialogs start in lastFolder_ and move it, while quick
    // exports stay with quickFolder_.
    quickFolder_ = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (quickFolder_.isEmpty())
        quickFolder_ = QDir::homePath();
    lastFolder_ = ui::saveFolder();

    const auto& s = page_.setup;
    printer_.setPageOrientation(s.orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                        : QPageLayout::Portrait);
    // The page size is given upright and the turn comes from the orientation above, hence the
    // shorter side first: a landscape sheet of 297 by 210 goes in as 210 by 297.
    printer_.setPageSize(QPageSize(
        QSizeF(std::min(s.paperWidth, s.paperHeight), std::max(s.paperWidth, s.paperHeight)),
        QPageSize::Millimeter));

    scroll_ = new QScrollArea(this);
    scroll_->setBackgroundRole(QPalette::Dark);
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    view_ = new PageView(scroll_);
    // The view keeps this address from now on; later pages are assigned into page_ and announced
    // by another setPage.
    view_->setPage(&page_);
    scroll_->setWidget(view_);
    setCentralWidget(scroll_);
    buildActions();
    // The keys of the navigator (Home, End...) reach it from the start,
    // not a box of the toolbar that would take them for its text.
    scroll_->setFocus();
    resize(1100, 800);
}

ReportPreview::~ReportPreview() = default;

// Buttons appear in the order of the calls below. The final pageShown fills the navigator, so it
// has to come after pageBox_ is made.
void ReportPreview::buildActions() {
    auto* bar = addToolBar(QStringLiteral("Visualização"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);

    // Adds one button. An empty key leaves it without a shortcut, and since this window is the
    // context of the connection, the slot is disconnected when the window goes.
    auto add = [&](const char* name, const QString& text, const QKeySequence& key, auto slot) {
        auto* a = bar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(text);
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add("pbPrint", QStringLiteral("Imprimir"), QKeySequence::Print,
        [this] { guarded([this] { print(); }); });
    add("pbLoad", QStringLiteral("Abrir"), QKeySequence::Open, [this] {
        guarded([this] {
            const QString path = QFileDialog::getOpenFileName(
                this, QStringLiteral("Abrir relatório preparado"), lastFolder_,
                QStringLiteral("Relatório preparado (*%1)").arg(preparedPageExtension.data()));
            // The path is empty when the dialog was cancelled.
            if (!path.isEmpty())
                openPreparedPage(path);
        });
    });
    add("pbSave", QStringLiteral("Salvar"), QKeySequence::Save, [this] {
        guarded([this] {
            const QString path = QFileDialog::getSaveFileName(
                this, QStringLiteral("Salvar relatório preparado"),
                lastFolder_ + "/" + title_ + preparedPageExtension.data(),
                QStringLiteral("Relatório preparado (*%1)").arg(preparedPageExtension.data()),
                nullptr, QFileDialog::DontConfirmOverwrite);
            if (!path.isEmpty())
                savePreparedPage(path);
        });
    });

    auto* exportButton = new QToolButton(bar);
    exportButton->setObjectName(QStringLiteral("pbExport"));
    exportButton->setText(QStringLiteral("Exportar"));
    exportButton->setPopupMode(QToolButton::InstantPopup);
    auto* exportMenu = new QMenu(exportButton);
    auto* quickButton = new QToolButton(bar);
    quickButton->setObjectName(QStringLiteral("pbExportQuick"));
    quickButton->setText(QStringLiteral("Exportação rápida"));
    quickButton->setToolTip(QStringLiteral("Exportar com o nome proposto, sem perguntar"));
    quickButton->setPopupMode(QToolButton::InstantPopup);
    auto* quickMenu = new QMenu(quickButton);
    // f is captured by value, so each menu entry keeps its own format once the loop has moved on.
    for (ExportFormat f : allFormats) {
        connect(exportMenu->addAction(exportActionText(f)), &QAction::triggered, this,
                [this, f] { guarded([this, f] { exportWithDialog(f); }); });
        connect(quickMenu->addAction(exportActionText(f)), &QAction::triggered, this,
                [this, f] { guarded([this, f] { quickExport(f); }); });
    }
    exportButton->setMenu(exportMenu);
    quickButton->setMenu(quickMenu);
    bar->addWidget(exportButton);
    bar->addWidget(quickButton);
    bar->addSeparator();

    zoomBox_ = new QComboBox(bar);
    zoomBox_->setObjectName(QStringLiteral("pbZoom"));
    zoomBox_->setToolTip(QStringLiteral("Zoom"));
    for (int z : {25, 50, 75, 100, 150, 200, 300, 400})
        zoomBox_->addItem(QStringLiteral("%1%").arg(z), z / 100.0);
    // A factor of 0 marks the entry whose zoom depends on the window; the handler below works it
    // out when it is chosen.
    zoomBox_->addItem(QStringLiteral("Largura da página"), 0.0);
    // Index 3 is 100%, the zoom the view starts with.
    zoomBox_->setCurrentIndex(3);
    // activated comes from the user's choice alone, so the setCurrentIndex in setZoom does not
    // lead back here.
    connect(zoomBox_, &QComboBox::activated, this, [this](int i) {
        double z = zoomBox_->itemData(i).toDouble();
        if (z <= 0) {
            // A 297 mm sheet at 96 dots per inch is about 1122.5 pixels wide; in a viewport of
            // 1000 pixels the zoom becomes (1000 - 24) / 1122.5, about 0.87.
            const double paperPx = page_.setup.paperWidth / 25.4 * view_->logicalDpiX();
            z = (scroll_->viewport()->width() - 2 * pageFrame) / paperPx;
        }
        setZoom(z);
    });
    bar->addWidget(zoomBox_);

    findEdit_ = new QLineEdit(bar);
    findEdit_->setObjectName(QStringLiteral("pbFind"));
    findEdit_->setPlaceholderText(QStringLiteral("Localizar"));
    findEdit_->setClearButtonEnabled(true);
    findEdit_->setMaximumWidth(160);
    connect(findEdit_, &QLineEdit::returnPressed, this, [this] {
        // Enter after an edit searches afresh, and on unchanged text it steps to the next match.
        // Changing the page empties matches_, so the next Enter searches the new page.
        if (matches_.empty() || findEdit_->isModified()) {
            findEdit_->setModified(false);
            const int n = find(findEdit_->text());
            statusBar()->showMessage(n ? QStringLiteral("%1 ocorrência(s)").arg(n)
                                       : QStringLiteral("Texto não encontrado"));
        } else {
            findNext();
        }
    });
    bar->addWidget(findEdit_);
    // Added to the window and not to the toolbar, so the shortcut works without a button of its
    // own.
    auto* findAction = new QAction(QStringLiteral("Localizar"), this);
    findAction->setShortcut(QKeySequence::Find);
    connect(findAction, &QAction::triggered, this, [this] {
        findEdit_->setFocus();
        findEdit_->selectAll();
    });
    addAction(findAction);

    add("pbPageSetup", QStringLiteral("Configurar página"), QKeySequence(),
        [this] { guarded([this] { pageSetup(); }); });
    add("pbCopy", QStringLiteral("Copiar"), QKeySequence::Copy,
        [this] { guarded([this] { copyPage(); }); });
    bar->addSeparator();

    // A prepared report of one page: the navigator shows where we are.
    auto* first = add("pbFirst", QStringLiteral("Primeira página"), QKeySequence(Qt::Key_Home),
                      [this] { showPage(0); });
    auto* prior = add("pbPrior", QStringLiteral("Página anterior"), QKeySequence(Qt::Key_PageUp),
                      [this] { showPage(currentPage() - 1); });
    // The page shown, where a page number typed and Enter go to that page.
    pageBox_ = new QSpinBox(bar);
    pageBox_->setObjectName(QStringLiteral("pbNavigator"));
    pageBox_->setToolTip(QStringLiteral("Ir para a página"));
    // With tracking on, typing 12 would already go to page 1 at the first digit.
    pageBox_->setKeyboardTracking(false);
    pageBox_->setButtonSymbols(QAbstractSpinBox::NoButtons);
    pageBox_->setAlignment(Qt::AlignRight);
    // The box counts from 1 and showPage from 0.
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int shown) { showPage(shown - 1); });
    bar->addWidget(pageBox_);
    auto* next = add("pbNext", QStringLiteral("Próxima página"), QKeySequence(Qt::Key_PageDown),
                     [this] { showPage(currentPage() + 1); });
    auto* last = add("pbLast", QStringLiteral("Última página"), QKeySequence(Qt::Key_End),
                     [this] { showPage(pageCount() - 1); });
    // Icons keep the toolbar within a small screen's width; the texts stay as tooltips.
    const QStyle::StandardPixmap icons[] = {
        QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward, QStyle::SP_MediaSeekForward,
        QStyle::SP_MediaSkipForward};
    // The icons are listed in the order of the actions in the loop: first, prior, next, last.
    int i = 0;
    for (auto* a : {first, prior, next, last}) {
        a->setIcon(style()->standardIcon(icons[i++]));
        a->setEnabled(pageCount() > 1);
    }
    pageBox_->setEnabled(pageCount() > 1);
    bar->addSeparator();
    auto* close = add("pbClose", QStringLiteral("Fechar"), QKeySequence(Qt::Key_Escape),
                      [this] { this->close(); });
    close->setToolTip(QStringLiteral("Fechar a visualização (Esc)"));
    // Esc closes from any part of the window, the search box included.
    close->setShortcutContext(Qt::WindowShortcut);
    pageShown();
}

void ReportPreview::showOver(QWidget* owner) {
    // Maximised over the screen of the window it was opened from; where the
    // window manager will not, at least wide enough for the whole toolbar.
    if (owner)
        if (QScreen* screen = owner->screen())
            setGeometry(screen->availableGeometry());
    // The name must stay the one set in buildActions, or findChild has no toolbar to measure.
    const int toolbarWidth = findChild<QToolBar*>(QStringLiteral("ToolBar"))->sizeHint().width();
    if (width() < toolbarWidth)
        resize(toolbarWidth + 2 * pageFrame, height());
    showMaximized();
}

double ReportPreview::zoom() const {
    return view_->zoom();
}

// The view's zoom is set from here alone, which keeps it between 0.1 and 8; the negative factor of
// a viewport narrower than the frame ends at 0.1.
void ReportPreview::setZoom(double factor) {
    factor = std::clamp(factor, 0.1, 8.0);
    view_->setZoom(factor);
    const QString text = QStringLiteral("%1%").arg(qRound(factor * 100));
    // The box follows when the rounded percentage is one of its entries: 1.5 selects 150%, while
    // 0.87 finds nothing and leaves the box as it was.
    const int i = zoomBox_->findText(text);
    if (i >= 0)
        zoomBox_->setCurrentIndex(i);
}

// Qt does not support exceptions leaving a slot, so they end here. What is caught is
// std::exception and its descendants, ReportError among them, and the message is read as UTF-8.
void ReportPreview::guarded(const std::function<void()>& work) {
    // Counted as running: the window it belongs to is not freed under it.
    const ui::HandlerScope running;
    try {
        work();
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        if (reportError_)
            reportError_(message);
        else
            QMessageBox::critical(this, QStringLiteral("Erro"), message);
    }
}

// Several pages to PDF are written one by one from the source and can be cancelled; to the other
// formats except JPEG they are first stacked into one sheet. A single page, or JPEG, exports
// page_. Errors leave as exceptions for the caller.
void ReportPreview::exportTo(ExportFormat format, const QString& path) {
    const auto& common = filters_.common(format);
    if (common.showProgress) {
        statusBar()->showMessage(QStringLiteral("Exportando..."));
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Restores the cursor on every way out, a cancelled PDF and an exception included; otherwise
    // the wait cursor would stay over the whole application.
    struct CursorReset {
        bool active;
        ~CursorReset() {
            if (active)
                QApplication::restoreOverrideCursor();
        }
    } reset{common.showProgress};
    if (pageCount() > 1 && format == ExportFormat::Pdf) {
        const bool done = runWithProgress(this, QStringLiteral("Gravando ") + path,
                                          [&](const PageProgress& progress) {
                                              writePdf(*source_, filters_.pdf, title_.toStdString(),
                                                       path.toStdString(), progress);
                                          });
        if (!done) {
            // Leaves before the success message and before the file would be opened.
            statusBar()->showMessage(QStringLiteral("Gravação cancelada"));
            return;
        }
    } else if (pageCount() > 1 && format != ExportFormat::Jpeg)
        exportPage(stackedPage(*source_), filters_, format, title_.toStdString(),
                   path.toStdString());
    else
        exportPage(page_, filters_, format, title_.toStdString(), path.toStdString());
    statusBar()->showMessage(QStringLiteral("Exportado para %1").arg(path));
    if (common.openAfterExport)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ReportPreview::exportWithDialog(ExportFormat format) {
    const QString proposed =
        lastFolder_ + "/" + QString::fromStdString(filters_.defaultFileName(format));
    // The filters replace an existing file without asking.
    const QString path =
        QFileDialog::getSaveFileName(this, exportActionText(format), proposed, fileFilter(format),
                                     nullptr, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return;
    // Remembered before the export runs, so the folder is kept even when writing fails.
    lastFolder_ = QFileInfo(path).absolutePath();
    ui::rememberSaveFolder(path);
    exportTo(format, path);
}

// Leaves lastFolder_ alone, so the dialogs still open where the user last chose.
void ReportPreview::quickExport(ExportFormat format) {
    exportTo(format,
             QDir(quickFolder_).filePath(QString::fromStdString(filters_.defaultFileName(format))));
}

// Saves the page shown, not the whole report.
void ReportPreview::savePreparedPage(const QString& path) {
    savePage(page_, path.toStdString());
    statusBar()->showMessage(QStringLiteral("Salvo em %1").arg(path));
}

void ReportPreview::showPage(int index) {
    // Callers need not check the ends: going back from page 0 asks for -1 and gets 0, and going on
    // from the last page stays there.
    const int to = std::clamp(index, 0, pageCount() - 1);
    if (to == current_) {
        pageShown(); // a number out of range typed in the navigator comes back to the page
        return;
    }
    current_ = to;
    page_ = source_->page(to);
    matches_.clear();
    view_->setPage(&page_);
    // A new page is read from its top; the horizontal position stays.
    scroll_->verticalScrollBar()->setValue(0);
    pageShown();
}

void ReportPreview::pageShown() {
    // Without the blocker, setRange and setValue could emit valueChanged and enter showPage again.
    const QSignalBlocker quiet(pageBox_);
    pageBox_->setRange(1, pageCount());
    pageBox_->setPrefix(QStringLiteral("Página "));
    pageBox_->setSuffix(QStringLiteral(" de %1").arg(pageCount()));
    pageBox_->setValue(current_ + 1);
    statusBar()->showMessage(QStringLiteral("Página %1 de %2").arg(current_ + 1).arg(pageCount()));
}

void ReportPreview::openPreparedPage(const QString& path) {
    // Loading comes first: when it throws, the preview still has its earlier report. Otherwise the
    // loaded page becomes the whole source, so printing and exporting follow it too.
    page_ = loadPage(path.toStdString());
    source_ = std::make_unique<PageList>(std::vector<PreparedPage>{page_});
    current_ = 0;
    pageShown();
    matches_.clear();
    view_->setPage(&page_);
    lastFolder_ = QFileInfo(path).absolutePath();
}

// Searches the page shown and keeps the matches in drawing order, the first one current. An empty
// text removes the outlines and returns 0.
int ReportPreview::find(const QString& text) {
    matches_.clear();
    currentMatch_ = 0;
    if (!text.isEmpty())
        for (std::size_t i = 0; i < page_.objects.size(); ++i)
            if (QString::fromStdString(page_.objects[i].text).contains(text, Qt::CaseInsensitive))
                matches_.push_back(static_cast<int>(i));
    view_->setMatches(matches_, 0);
    if (!matches_.empty())
        scroll_->ensureVisible(view_->objectArea(matches_[0]).center().x(),
                               view_->objectArea(matches_[0]).center().y());
    return static_cast<int>(matches_.size());
}

void ReportPreview::findNext() {
    if (matches_.empty())
        return;
    // Wraps around: with 3 matches the positions run 0, 1, 2, 0. The return above keeps the
    // divisor from being 0.
    currentMatch_ = (currentMatch_ + 1) % matches_.size();
    view_->setMatches(matches_, static_cast<int>(currentMatch_));
    const QRect r = view_->objectArea(matches_[currentMatch_]);
    scroll_->ensureVisible(r.center().x(), r.center().y());
}

void ReportPreview::copyPage() {
    // Rendered from page_ and not taken from the widget, so neither the zoom nor the search
    // outlines get into the picture.
    QGuiApplication::clipboard()->setImage(renderPageImage(page_, 96));
    statusBar()->showMessage(QStringLiteral("Página copiada como imagem"));
}

// printer_ is a member, so what is chosen here or in pageSetup carries over to the next print. The
// work gets the source and not page_, which gives it the whole report.
void ReportPreview::print() {
    QPrintDialog dialog(&printer_, this);
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    if (dialog.exec() == QDialog::Accepted)
        if (!runWithProgress(
                this, QStringLiteral("Imprimindo..."),
                [this](const PageProgress& progress) { printPages(*source_, printer_, progress); }))
            statusBar()->showMessage(QStringLiteral("Impressão cancelada"));
}

// The dialog works on printer_; the page shown keeps its own paper and margins.
void ReportPreview::pageSetup() {
    QPageSetupDialog dialog(&printer_, this);
    dialog.setWindowTitle(QStringLiteral("Configurar página"));
    dialog.exec();
}

} // namespace lumeto::reporting
