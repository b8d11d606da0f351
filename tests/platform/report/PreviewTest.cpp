/*
 * Drives the report preview window through its named actions and widgets, and the PDF export and
 * printing of many pages through a page source that records its calls. Results are checked outside
 * the window: files on disk, the clipboard image and what pdfinfo and pdftotext say of a PDF. The
 * window tests need a platform where Qt can expose a window. filters() sets names and properties
 * for PDF alone, so the other formats show their defaults.
 */
#include "platform/report/PageExport.h"
#include "platform/report/PageFile.h"
#include "platform/report/ReportPreview.h"
#include "platform/report/TableSheet.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <numeric>

using namespace lumeto::reporting;

namespace {

// Three text objects, which the search counts below rely on: a ",5" occurs in the second only, and
// "balancete" in the first only.
PreparedPage smallPage() {
    PreparedPage page;
    auto add = [&](std::string name, RectMm r, std::string text) {
        ReportObject o;
        o.name = std::move(name);
        o.rect = r;
        o.text = std::move(text);
        o.font = {"Arial Narrow", 8, false, false};
        page.objects.push_back(o);
    };
    add("Memo47", {14, 10, 99, 5}, "BALANCETE EMPRESARIAL");
    add("Memo27", {32, 33.4, 27, 4}, "-1.234,56");
    add("Memo28", {32, 37.4, 27, 4}, "0,00");
    return page;
}

ExportFilters filters() {
    ExportFilters f;
    f.pdf.defaultFileName = "Balancete - ARVELA - 15-03-2019";
    f.pdf.author = "FastReport";
    f.pdf.subject = "Relatório em PDF";
    return f;
}

// Returns standard output alone. A tool that can't be started gives an empty string, so the checks
// on its text fail rather than hang; the wait ends after 30 seconds.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(ReportPreview, OpensAtFullSizeWithItsToolbarInPortuguese) {
    ReportPreview preview(smallPage(), filters(), "Balancete");
    EXPECT_DOUBLE_EQ(preview.zoom(), 1.0);
    for (const char* name : {"pbPrint", "pbLoad", "pbSave", "pbPageSetup", "pbCopy"}) {
        auto* a = preview.findChild<QAction*>(name);
        ASSERT_TRUE(a) << name;
        EXPECT_TRUE(a->isEnabled()) << name;
    }
    EXPECT_EQ(preview.findChild<QAction*>("pbPrint")->text(), "Imprimir");
    for (const char* name : {"pbZoom", "pbFind", "pbNavigator"})
        EXPECT_TRUE(preview.findChild<QWidget*>(name)) << name;
    // Both buttons must offer the same formats in the same order. The export test picks them by
    // position, 0 for PDF and 2 for HTML.
    for (const char* name : {"pbExport", "pbExportQuick"}) {
        auto* button = preview.findChild<QToolButton*>(name);
        ASSERT_TRUE(button) << name;
        QStringList texts;
        for (auto* a : button->menu()->actions())
            texts << a->text();
        EXPECT_EQ(texts, (QStringList{"Exportar para PDF", "Exportar para Excel 2007 (XLSX)",
                                      "Exportar para HTML", "Exportar para Excel (XML)",
                                      "Exportar para imagem JPEG"}));
    }
    preview.setZoom(2.0);
    EXPECT_DOUBLE_EQ(preview.zoom(), 2.0);
}

TEST(ReportPreview, EscAndFecharCloseIt) {
    for (const bool byKey : {true, false}) {
        // Made with new because WA_DeleteOnClose has Qt delete the window when it closes; on the
        // stack it would be destroyed twice.
        auto* preview = new ReportPreview(smallPage(), filters(), "Balancete");
        preview->setAttribute(Qt::WA_DeleteOnClose);
        // Becomes null when the window is destroyed, so it can be asked after the raw pointer has
        // gone stale.
        const QPointer<ReportPreview> alive(preview);
        preview->showOver(nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
        auto* bar = preview->findChild<QToolBar*>("ToolBar");
        auto* close = preview->findChild<QAction*>("pbClose");
        ASSERT_TRUE(close);
        EXPECT_EQ(close->text(), "Fechar");
        if (byKey) {
            // From the search box too.
            auto* find = preview->findChild<QLineEdit*>("pbFind");
            find->setFocus();
            // The key goes to the search box, which has the focus, so it must get from there to
            // the window and not be swallowed.
            QTest::keyClick(find, Qt::Key_Escape);
        } else {
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(close));
            ASSERT_TRUE(button);
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // Closing only posts the deletion, and no event loop runs here to carry it out. Without
        // this call the window would still be alive at the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull()) << (byKey ? "Esc" : "Fechar");
        // Does nothing after a pass, as the pointer is null; after a failure it frees the window
        // that stayed open.
        delete alive.data();
    }
}

TEST(ReportPreview, EveryToolShowsAt1349Pixels) {
    ReportPreview preview(smallPage(), filters(), "Balancete");
    preview.resize(1349, 700);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    auto* bar = preview.findChild<QToolBar*>("ToolBar");
    for (QAction* a : bar->actions()) {
        if (a->isSeparator())
            continue;
        QWidget* w = bar->widgetForAction(a);
        ASSERT_TRUE(w) << a->objectName().toStdString();
        // Both edges are in the toolbar's coordinates. Qt hides the tools that don't fit, so being
        // visible and ending inside the bar are both asked for.
        EXPECT_TRUE(w->isVisible() && w->geometry().right() <= bar->contentsRect().right())
            << "behind the extension button: " << a->objectName().toStdString();
    }
    // Qt's own name for the button that holds the tools left over. It may not exist at all, or
    // exist hidden; both mean that everything fits.
    auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
    EXPECT_TRUE(!more || !more->isVisible());
    EXPECT_LE(bar->sizeHint().width(), 1349);
}

TEST(ReportPreview, FindsSavesOpensAndCopies) {
    QTemporaryDir dir;
    ReportPreview preview(smallPage(), filters(), "Balancete");
    // The page has the word in capitals, so the search must ignore case.
    EXPECT_EQ(preview.find("balancete"), 1);
    EXPECT_EQ(preview.find(",5"), 1);
    EXPECT_EQ(preview.find("nada"), 0);

    const QString path = dir.filePath("pagina.lpp");
    preview.savePreparedPage(path);
    // Starts from an empty page, so the equality below can only come from the opened file.
    ReportPreview other(PreparedPage{}, filters(), "Outro");
    other.openPreparedPage(path);
    EXPECT_EQ(other.page(), preview.page());

    preview.copyPage();
    const QImage copied = QApplication::clipboard()->image();
    // 297 mm / 25.4 * 96 is 1122.5 and 210 mm / 25.4 * 96 is 793.7, rounded to 1123 and 794.
    EXPECT_EQ(copied.size(), QSize(1123, 794)); // A4 landscape at 96 dpi
}

TEST(ReportPreview, ExportsUnderTheProposedNamesAndReportsFailures) {
    QTemporaryDir dir;
    ReportPreview preview(smallPage(), filters(), "Balancete");
    preview.setQuickExportFolder(dir.path());
    auto* quick = preview.findChild<QToolButton*>("pbExportQuick");
    quick->menu()->actions()[0]->trigger(); // PDF
    quick->menu()->actions()[2]->trigger(); // HTML: the engine's name
    EXPECT_TRUE(QFile::exists(dir.filePath("Balancete - ARVELA - 15-03-2019.pdf")));
    EXPECT_TRUE(QFile::exists(dir.filePath("Sem título.html")));

    const QString info = run("pdfinfo", {dir.filePath("Balancete - ARVELA - 15-03-2019.pdf")});
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+FastReport"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Subject:\\s+Relatório em PDF")))
        << info.toStdString();
    // The newline in the pattern keeps a count of 10 or 12 from passing as 1.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n")));

    QStringList errors;
    preview.setErrorReporter([&](const QString& e) { errors << e; });
    // The folder is never created. The export must report one error and must not make the folder
    // itself.
    preview.setQuickExportFolder(dir.filePath("falta"));
    quick->menu()->actions()[0]->trigger();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Não foi possível gravar o arquivo"))
        << errors[0].toStdString();
    EXPECT_FALSE(QDir(dir.filePath("falta")).exists());
}

// Pages made on demand, with a record of which were asked for.
class CountedPages : public PageSource {
public:
    explicit CountedPages(int count) : count_(count) {}
    int pageCount() const override { return count_; }
    PreparedPage page(int index) const override {
        // Records the request before making the page, so the list shows the order and any page
        // asked for twice. It is mutable because page() is const.
        asked.push_back(index);
        PreparedPage p = smallPage();
        // Each page carries its own number, counted from 1, so the text of a finished PDF shows
        // which page ended up where.
        p.objects.front().text = "PÁGINA " + std::to_string(index + 1);
        return p;
    }
    mutable std::vector<int> asked;

private:
    int count_;
};

TEST(PageExport, APdfOfManyPagesAsksEachOnceInOrderAndAStopLeavesTheOldFile) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("longo.pdf").toStdString();
    CountedPages pages(300);
    std::vector<std::size_t> told;
    // The callback runs once for each page, with the number done so far, and its return value
    // decides whether to go on.
    writePdf(pages, filters().pdf, "Longo", path, [&](std::size_t done, std::size_t total) {
        EXPECT_EQ(total, 300u);
        told.push_back(done);
        return true;
    });
    std::vector<int> inOrder(300);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(pages.asked, inOrder) << "each page made once, as it is written";
    EXPECT_EQ(told.size(), 300u);
    const QString info = run("pdfinfo", {QString::fromStdString(path)});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+300\\n"))) << info.toStdString();
    // The information added to the file once its pages are on disk.
    EXPECT_TRUE(info.contains(QRegularExpression("Author:\\s+FastReport"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Subject:\\s+Relatório em PDF")));
    // Extracts page 300 alone, so the text proves that the last page is in its place and not
    // merely somewhere in the file.
    EXPECT_TRUE(run("pdftotext", {"-f", "300", "-l", "300", QString::fromStdString(path), "-"})
                    .contains("PÁGINA 300"));

    QFile before(QString::fromStdString(path));
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray kept = before.readAll();
    before.close();
    CountedPages again(300);
    // Returns true for 1 to 4 and false at 5. The fifth page is already made by then, hence five
    // requests and no sixth.
    EXPECT_THROW(writePdf(again, filters().pdf, "Longo", path,
                          [](std::size_t done, std::size_t) { return done < 5; }),
                 WriteCancelled);
    EXPECT_EQ(again.asked.size(), 5u) << "no page made after the stop";
    QFile after(QString::fromStdString(path));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // Compared byte by byte with the content read before the second run, since a stopped export
    // must not touch the finished file.
    EXPECT_EQ(after.readAll(), kept) << "the file written before is left as it was";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"longo.pdf"})
        << "and no partial file beside it";
}

TEST(PageExport, ThePrinterTakesThePagesOneAtATimeInOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("impresso.pdf");
    // Set to write a PDF, so no real printer is needed and pdfinfo can count the pages.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    CountedPages pages(120);
    std::size_t told = 0;
    // The assignment is intended: it keeps the latest count, and as that is at least 1 the result
    // is true and printing goes on. At the end told holds the total.
    printPages(pages, printer, [&](std::size_t done, std::size_t) { return (told = done) > 0; });
    std::vector<int> inOrder(120);
    std::iota(inOrder.begin(), inOrder.end(), 0);
    EXPECT_EQ(pages.asked, inOrder);
    EXPECT_EQ(told, 120u);
    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+120\\n"))) << info.toStdString();
}
