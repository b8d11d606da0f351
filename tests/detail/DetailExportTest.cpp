// The detail rows written out and printed: the workbook's sheet XML, the CSV
// line by line, the file a cancelled export leaves (none), the printed pages
// through pdftotext, and the window's buttons.
#include "tests/detail/DetailFixture.h"

#include "detail/DetailExport.h"
#include "detail/DetailOutput.h"
#include "detail/DetailPrint.h"
#include "detail/DetailScript.h"
#include "detail/DetailSession.h"
#include "platform/report/PagePainter.h"
#include "platform/report/ReportPreview.h"
#include "tests/support/CommandOutput.h"
#include "tests/tools/lumeto/LumetoRun.h"

#include <QAction>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <clocale>
#include <thread>

#include <regex>
#include <sstream>

namespace lumeto::detail::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own beside the window and server of the base fixture, so tests
// can check not just the files written but also that nothing else was left in the folder.
class DetailExportTest : public DetailWindowFixture {
protected:
    void SetUp() override {
        DetailWindowFixture::SetUp();
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/lumeto-detail-export-XXXXXX";
        dir = ::mkdtemp(pattern);
    }
    void TearDown() override {
        // The base fixture is taken down first, so the folder goes away only after the fixture's
        // own cleanup.
        DetailWindowFixture::TearDown();
        fs::remove_all(dir);
    }
    // Loads the turnover rows into a session, filters Total > 100 and sorts by Total.
    std::unique_ptr<DetailSession> filteredSession() {
        // The reply must be queued before load, which sends the request it answers. The filter
        // leaves four of the six rows, and the sort puts the Total of 700 first.
        server.reply(lumeto::testing::Reply::json(detailReply("balfaturamento", turnoverRows())));
        auto s = std::make_unique<DetailSession>();
        s->load(*connection.DB(), "BalFaturamento", "arvela", "2019-3-01", "2019-3-15");
        applyWhere(*s, parseWhere("Total:2:100"));
        applySort(*s, parseSort("Total:D"));
        return s;
    }
    // Splits the file after the three bytes of the byte order mark. Text behind the last CRLF is
    // not returned as a line; it leaves at short of the file's size and fails the check instead.
    std::vector<std::string> csvLines(const fs::path& file) {
        std::string text = lumeto::testing::slurp(file);
        EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF"));
        std::vector<std::string> lines;
        std::size_t at = 3;
        for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
            lines.push_back(text.substr(at, end - at));
        EXPECT_EQ(at, text.size()) << "every line ends in CRLF";
        return lines;
    }
    fs::path dir;
};

TEST_F(DetailExportTest, CsvHasTheHeadingTheTitlesTheShownRowsInOrderAndTheTotal) {
    const auto session = filteredSession();
    const fs::path file = dir / "f.csv";
    writeDetailFile(*session, "Faturamento", file.string());
    const auto lines = csvLines(file);
    // One heading, one line of titles, the four rows that pass the filter, and two totals. The
    // period's 1.410,00 over six rows less the filtered 1.270,00 over four leaves 140 for the two
    // hidden rows.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "Faturamento · Loja: Arvela · Período: 01/03/2019 a 15/03/2019 · "
                        "FILTRO: (TOTAL É MAIOR QUE 100)");
    EXPECT_EQ(
        lines[1],
        "ID;Data;Pedido;TipoPG;Codigo;Nome;Tipo;Cor;Fabricante;Produto40;Valor;Quantidade;Total");
    // Descending by Total; decimal comma without grouping; the date as the grid shows it.
    EXPECT_EQ(lines[2], "4;04/03/2019;1;A;1;CAPACETE;T;A;F;N;1,00;1;700,00");
    EXPECT_TRUE(lines[3].ends_with(";300,00")) << lines[3];
    EXPECT_TRUE(lines[5].starts_with("5;05/03/2019;")) << lines[5];
    // The period's total named as such, then the count and the total of the rows above.
    EXPECT_EQ(lines[6], "Total do período (6 linhas): 1.410,00;;;;;;;;;;;;");
    EXPECT_EQ(lines[7], "Filtrado: 4 linhas · 1.270,00;;;;;;;;;;;;");
}

// One row is enough for both rules of quoting: the name holds a semicolon, so the field is put in
// quotes, and the quotes inside it are doubled.
TEST_F(DetailExportTest, CsvQuotesFieldsWithTheSeparatorOrQuotesAndLeavesAnUnfilteredHeadingBare) {
    server.reply(lumeto::testing::Reply::json(detailReply(
        "balfaturamento",
        R"([{"id":1,"data":"01/03/2019","pedido":1,"tipoPg":"A","codigo":1,"nome":"TUBO; \"ARO\" 29",)"
        R"("tipo":"T","cor":"A","fabricante":"F","produto40":"N","valor":1.5,"quantidade":1,"total":-1234.5}])")));
    DetailSession s;
    s.load(*connection.DB(), "BalFaturamento", "pelvano", "2019-3-01", "2019-3-15");
    const fs::path file = dir / "q.csv";
    writeDetailFile(s, "Faturamento", file.string());
    const auto lines = csvLines(file);
    // Heading, titles, one row and a single total: without a filter there is no second total line,
    // and the heading has no filter text.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Faturamento · Loja: Pelvano · Período: 01/03/2019 a 15/03/2019");
    // The amount of -1234.5 is written as -1234,50, with a decimal comma and two places but no
    // thousands separator.
    EXPECT_EQ(lines[2], "1;01/03/2019;1;A;1;\"TUBO; \"\"ARO\"\" 29\";T;A;F;N;1,50;1;-1234,50");
}

TEST_F(DetailExportTest, XlsxHoldsNumbersAndDatesAsCellsWithTheColumnsFormatsUnderAFrozenHeader) {
    const auto session = filteredSession();
    const fs::path file = dir / "f.xlsx";
    // Widths are given for the first two columns only. The file holds each one 0.7109375 larger,
    // so 5 becomes 5.7109375 and 11 becomes 11.7109375.
    writeDetailFile(*session, "Faturamento", file.string(), {5, 11});
    const std::string sheet = lumeto::testing::zipPart(file.string(), "xl/worksheets/sheet1.xml");
    const std::string styles = lumeto::testing::zipPart(file.string(), "xl/styles.xml");
    // The heading line and the titles stay in view.
    EXPECT_NE(
        sheet.find(R"(<pane ySplit="2" topLeftCell="A3" activePane="bottomLeft" state="frozen"/>)"),
        std::string::npos)
        << sheet;
    // Widths from the grid where given.
    EXPECT_NE(sheet.find(R"(<col min="1" max="1" width="5.7109375" customWidth="1"/>)"),
              std::string::npos);
    EXPECT_NE(sheet.find(R"(<col min="2" max="2" width="11.7109375" customWidth="1"/>)"),
              std::string::npos);
    // Row 3 is the first data row: ID 4, 2019-03-04 as the serial 43528, Total 700.
    std::smatch m;
    // The raw string needs the x delimiter because the pattern contains a parenthesis followed by
    // a quote, which would end a plain one. The style number is left open, as it depends on the
    // order of the styles.
    ASSERT_TRUE(
        std::regex_search(sheet, m, std::regex(R"x(<c r="B3" s="(\d+)"><v>43528</v></c>)x")))
        << sheet;
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<c r="A3" s="\d+"><v>4</v></c>)")));
    EXPECT_TRUE(std::regex_search(sheet, std::regex(R"(<c r="M3" s="\d+"><v>700</v></c>)")));
    // The text stands in the sheet itself as an inline string, so a test can find it without
    // reading a table of shared strings.
    EXPECT_TRUE(
        std::regex_search(sheet, std::regex(R"(<c r="F3" t="inlineStr"><is><t>CAPACETE</t>)")));
    EXPECT_NE(sheet.find("<t>Total do período (6 linhas): 1.410,00</t>"), std::string::npos);
    EXPECT_NE(sheet.find("<t>Filtrado: 4 linhas · 1.270,00</t>"), std::string::npos);
    EXPECT_NE(styles.find(R"(formatCode="dd/mm/yyyy")"), std::string::npos) << styles;
    EXPECT_NE(styles.find(R"(formatCode="##,##0.00")"), std::string::npos) << styles;
}

// Covers both formats, first with no file at the target and then with an old one there. A
// cancelled write must leave the folder just as it found it.
TEST_F(DetailExportTest, ACancelledExportLeavesNoFileAndAnOldOneAsItWas) {
    const auto session = filteredSession();
    for (const char* name : {"c.xlsx", "c.csv"}) {
        const fs::path file = dir / name;
        // A progress callback that returns false asks the writer to stop. This one does so at its
        // first call.
        auto stop = [](std::size_t, std::size_t) { return false; };
        EXPECT_THROW(writeDetailFile(*session, "Faturamento", file.string(), {}, stop),
                     reporting::WriteCancelled);
        EXPECT_FALSE(fs::exists(file)) << name;
        { std::ofstream(file) << "antes"; }
        EXPECT_THROW(writeDetailFile(*session, "Faturamento", file.string(), {}, stop),
                     reporting::WriteCancelled);
        EXPECT_EQ(lumeto::testing::slurp(file), "antes") << name;
        // The single entry is the old file itself; a second one would be a partly written file.
        // This count needs the folder to start empty, which is why the file is removed at the end
        // of each round.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
            << "no temporary file is left beside " << name;
        fs::remove(file);
    }
    // An extension that is neither of the two formats is refused with a ReportError, not written
    // as one of them.
    EXPECT_THROW(writeDetailFile(*session, "Faturamento", (dir / "f.ods").string()),
                 reporting::ReportError);
}

TEST_F(DetailExportTest, TheWindowsButtonOffersBothFormatsAndWritesTheGridsRowsUnderItsName) {
    load("BalFaturamento", turnoverRows());
    window->setWindowTitle("Faturamento");
    DetailOutput* out = window->output();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->exportButton()->text(), "Exportar");
    EXPECT_EQ(out->exportButton()->menu(), out->exportMenu());
    EXPECT_EQ(out->xlsxAction()->text(), "Planilha Excel (XLSX)...");
    EXPECT_EQ(out->csvAction()->text(), "Texto CSV...");
    // The store and dates no reader takes the other way round.
    EXPECT_EQ(out->proposedName(".xlsx"), "Faturamento - ARVELA - 01-03-2019 a 15-03-2019.xlsx");

    // Columns count from 0, so 12 is Total, the last of the thirteen. The click picks the column
    // and sortAscending then orders by it.
    window->DBGrid1TitleClick(12, false);
    window->sortAscending();
    const fs::path file = dir / "w.csv";
    ASSERT_TRUE(out->exportTo(QString::fromStdString(file.string())));
    const auto lines = csvLines(file);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_TRUE(lines[2].ends_with(";50,00")) << lines[2];
    EXPECT_TRUE(lines[7].ends_with(";700,00")) << lines[7];
}

// In this locale the C library writes a decimal comma, while the numbers in a workbook's XML need
// a point. A writer that followed the locale would lose the cents or turn the cells into something
// other than numbers.
TEST_F(DetailExportTest, TheWindowsWorkbookReadsBackEveryCentInTheBrazilianLocale) {
    // The locale a Qt application takes from LANG=pt_BR.UTF-8 on Linux.
    ASSERT_TRUE(std::setlocale(LC_ALL, "pt_BR.UTF-8")) << "scripts/deps makes pt_BR.UTF-8";
    // The totals are kept as text and pasted into the JSON, so the locale set above cannot change
    // them on the way in.
    const char* totals[] = {"1205.14", "0.01", "-33.33", "987654.32", "0.1", "100.05"};
    std::string rows = "[";
    for (int i = 0; i < 6; ++i)
        rows += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i + 1) + R"(,"data":"0)" +
                std::to_string(i + 1) +
                R"(/03/2019","pedido":1,"tipoPg":"A","codigo":1,"nome":"N","tipo":"T","cor":"A",)"
                R"("fabricante":"F","produto40":"N","valor":1,"quantidade":1,"total":)" +
                totals[i] + "}";
    load("BalFaturamento", rows + "]");
    const fs::path file = dir / "cents.xlsx";
    const bool written = window->output()->exportTo(QString::fromStdString(file.string()));
    // The locale belongs to the whole process, so it is put back before the ASSERT, which may
    // leave the test, and not after it.
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(written);
    // An independent reader: the totals column (M) below the heading and the titles.
    const std::string read = lumeto::testing::commandOutput(
        "/usr/bin/python3 -c \"import openpyxl,sys; ws=openpyxl.load_workbook(sys.argv[1]).active; "
        "print(' '.join('%.2f|%s' % (r[12].value, r[12].data_type) for r in "
        "ws.iter_rows(min_row=3, max_row=8)))\" '" +
        file.string() + "' 2>&1");
    // Rows 3 to 8 are the six data rows and r[12] is column M. The n behind each value is
    // openpyxl's mark for a numeric cell, so a total stored as text would fail even if it looked
    // right.
    EXPECT_EQ(read, "1205.14|n 0.01|n -33.33|n 987654.32|n 0.10|n 100.05|n\n");
}

TEST_F(DetailExportTest, EscInTheProgressWindowStopsALongWriteAndLeavesTheWindowOpen) {
    using namespace std::chrono_literals;
    // The window is shown first, so that the check at the end can tell whether Esc closed it
    // together with the progress window.
    window->show();
    // Once the progress window shows (after 400 ms), the user presses Esc in it.
    QTimer::singleShot(800, window, [this] {
        if (auto* dialog = window->findChild<QProgressDialog*>())
            QTest::keyClick(dialog, Qt::Key_Escape);
    });
    // The clock starts here for both limits: the simulated write gives up after 120 seconds, and
    // the test expects to be out in under 60.
    const auto start = std::chrono::steady_clock::now();
    // runWithProgress returns only when the work ends, so the timer had to be started before it,
    // and it can fire only if events are handled during the calls to progress. The exception
    // thrown on cancelling must come back as false, not leave the function.
    const bool done = runWithProgress(window, "Gravando...", [&](const auto& progress) {
        // The count wraps at 1000 so that it stays below the stated total however long the loop
        // runs. If Esc never arrives the loop ends by itself, and done is then true.
        for (std::size_t i = 0; std::chrono::steady_clock::now() - start < 120s; ++i) {
            if (!progress(i % 1000, 1000))
                throw reporting::WriteCancelled();
            std::this_thread::sleep_for(1ms);
        }
    });
    EXPECT_FALSE(done);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s); // the write would take two minutes
    EXPECT_TRUE(window->isVisible());
}

TEST_F(DetailExportTest, LumetoDetailWritesBothFilesAndLibreOfficeReadsTheTotalsAsNumbers) {
    server.reply(lumeto::testing::Reply::json(detailReply("balfaturamento", turnoverRows())));
    const fs::path xlsx = dir / "f.xlsx";
    const fs::path csv = dir / "f.csv";
    // The command-line tool gets the same filter as filteredSession but no sort, so the number of
    // lines must agree while the order of rows is the service's.
    const auto r = lumeto::testing::runLumeto(
        {"detail", "BalFaturamento", "--store", "arvela", "--from", "2019-3-01", "--to",
         "2019-3-15", "--url", server.url("/velmora/v2/dornave"), "--where", "Total:2:100",
         "--xlsx", xlsx.string(), "--csv", csv.string()},
        {{{"VELMORA_PASSWORD", "segredo"}}, {}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(csvLines(csv).size(), 8u);
    // The checks above have already run at this point; only the reading by LibreOffice is skipped
    // where it is not installed.
    if (std::system("command -v soffice > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice is not installed";
    // A profile inside the test's folder keeps LibreOffice from sharing settings or a lock with an
    // instance that is already running, and it is deleted with the folder.
    const fs::path profile = dir / "profile";
    const std::string converted = lumeto::testing::commandOutput(
        "cd '" + dir.string() + "' && soffice -env:UserInstallation=file://" + profile.string() +
        " --headless --convert-to 'csv:Text - txt - csv (StarCalc):59,34,76,1,,1046' --outdir out "
        "'" +
        xlsx.string() + "' > /dev/null 2>&1; cat out/f.csv");
    // The figures come back as numbers in the column's format, in LibreOffice's own locale.
    EXPECT_TRUE(std::regex_search(converted, std::regex("CAPACETE;T;A;F;N;1[.,]00;1;700[.,]00")))
        << converted;
    EXPECT_NE(converted.find("04/03/2019"), std::string::npos) << converted;
}

// Runs the same rows through the window and through the tool, both in pt_BR, and compares the two
// archives part by part, apart from the column widths.
TEST_F(DetailExportTest, TheWindowsWorkbookInPtBrHoldsWhatLumetoDetailWritesByteForByte) {
    const std::string rows = turnoverRows(); // its numbers made in the "C" locale
    ASSERT_TRUE(std::setlocale(LC_ALL, "pt_BR.UTF-8")) << "scripts/deps makes pt_BR.UTF-8";
    load("BalFaturamento", rows);
    const fs::path shown = dir / "janela.xlsx";
    const bool written = window->output()->exportTo(QString::fromStdString(shown.string()));
    // Put back at once, ahead of the ASSERT, so that a failure does not leave the locale changed
    // for the tests that follow.
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(written);
    const fs::path tool = dir / "lumeto.xlsx";
    const auto r = lumeto::testing::runLumeto(
        {"detail", "BalFaturamento", "--store", "arvela", "--from", "2019-3-01", "--to",
         "2019-3-15", "--url", server.url("/velmora/v2/dornave"), "--xlsx", tool.string()},
        {{{"VELMORA_PASSWORD", "segredo"}, {"LUMETO_LOCALE", "pt_BR"}}, {}});
    ASSERT_EQ(r.status, 0) << r.err;
    // unzip -Z1 lists the names in an archive one to a line. The lists are compared first, so the
    // loop over the tool's parts also covers those of the window's file.
    const std::string parts = lumeto::testing::commandOutput("unzip -Z1 '" + tool.string() + "'");
    EXPECT_EQ(lumeto::testing::commandOutput("unzip -Z1 '" + shown.string() + "'"), parts);
    std::istringstream names(parts);
    // A name such as [Content_Types].xml becomes \[Content_Types\].xml, in single quotes for the
    // shell.
    for (std::string name; std::getline(names, name);) {
        // Quoted, brackets escaped: unzip reads them as a pattern.
        const std::string part =
            "'" + std::regex_replace(name, std::regex(R"(([\[\]]))"), R"(\$1)") + "'";
        const std::string a = lumeto::testing::zipPart(shown.string(), part);
        const std::string b = lumeto::testing::zipPart(tool.string(), part);
        // The window gives its columns the grid's widths; the tool has no grid.
        const std::regex cols("<cols>.*</cols>");
        // Compared with == inside EXPECT_TRUE, so a difference reports the part's name without
        // printing two whole XML texts.
        EXPECT_TRUE(std::regex_replace(a, cols, "") == std::regex_replace(b, cols, "")) << name;
        // Two failed extractions would both give an empty text and compare as equal, so the part
        // must also have content.
        EXPECT_FALSE(a.empty()) << name;
    }
}

// Turnover rows numbered 1..n, each with a Total of 10.
std::string manyRows(int n) {
    // A comma goes before each row but the first, so n = 0 gives a valid empty list. With a Total
    // of 10 per row the sum is easy to know: 100 rows make 1.000,00.
    std::string out = "[";
    for (int i = 1; i <= n; ++i)
        out +=
            std::string(i > 1 ? "," : "") + R"({"id":)" + std::to_string(i) +
            R"(,"data":"01/03/2019","pedido":1,"tipoPg":"A","codigo":1,"nome":"LINHA )" +
            std::to_string(i) +
            R"(","tipo":"T","cor":"A","fabricante":"F","produto40":"N","valor":1,"quantidade":1,"total":10})";
    return out + "]";
}

// The text of each page of a PDF, as pdftotext reads it.
std::vector<std::string> pdfPages(const fs::path& pdf) {
    std::vector<std::string> pages;
    std::string text = lumeto::testing::commandOutput("pdftotext -layout '" + pdf.string() + "' -");
    for (std::size_t at = 0, ff; at < text.size(); at = ff + 1) {
        ff = text.find('\f', at);
        if (ff == std::string::npos)
            ff = text.size();
        pages.push_back(text.substr(at, ff - at));
    }
    if (!pages.empty() && pages.back().find_first_not_of(" \n") == std::string::npos)
        pages.pop_back();
    return pages;
}

TEST_F(DetailExportTest,
       LumetoDetailPrintsA4PagesWithTheHeadingAndTitlesOnEachAndTheTotalOnTheLast) {
    // The pages can only be read back with pdftotext, so without it the test is skipped before any
    // work is done.
    if (std::system("command -v pdftotext > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext is not installed";
    server.reply(lumeto::testing::Reply::json(detailReply("balfaturamento", manyRows(100))));
    const fs::path pdf = dir / "f.pdf";
    const auto r = lumeto::testing::runLumeto({"detail", "BalFaturamento", "--store", "arvela",
                                               "--from", "2019-3-01", "--to", "2019-3-15", "--url",
                                               server.url("/velmora/v2/dornave"), "--sort", "ID:D",
                                               "--pdf", pdf.string()},
                                              {{{"VELMORA_PASSWORD", "segredo"}}, {}});
    ASSERT_EQ(r.status, 0) << r.err;
    // A4 on its side: 842 points wide and 595 high.
    EXPECT_NE(lumeto::testing::commandOutput("pdfinfo '" + pdf.string() + "'")
                  .find("Page size:       842 x 595 pts (A4)"),
              std::string::npos);
    const auto pages = pdfPages(pdf);
    // 41 rows a page: 100 rows and the total take three.
    ASSERT_EQ(pages.size(), 3u);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_NE(pages[p].find("Faturamento · Loja: Arvela · Período: 01/03/2019 a 15/03/2019"),
                  std::string::npos)
            << pages[p];
        EXPECT_TRUE(std::regex_search(pages[p], std::regex("ID +Data +Pedido .*Quantidade +Total")))
            << pages[p];
        EXPECT_NE(pages[p].find("Página " + std::to_string(p + 1) + " de 3"), std::string::npos);
        // p counts from 0, so the total must be on page 3 and must be missing from the other two.
        EXPECT_EQ(pages[p].find("Total (100 linhas): 1.000,00") != std::string::npos, p == 2);
    }
    // In the grid's order: descending by ID, the first page from 100 down to 60.
    EXPECT_NE(pages[0].find("LINHA 100"), std::string::npos);
    // The space after the number matters most on the last page, where "LINHA 1" alone would also
    // match LINHA 10 to LINHA 18.
    EXPECT_NE(pages[0].find("LINHA 60 "), std::string::npos);
    EXPECT_EQ(pages[0].find("LINHA 59 "), std::string::npos);
    EXPECT_NE(pages[2].find("LINHA 1 "), std::string::npos);
}

// Checks the page model first and the preview window after it; the model's pages then serve as the
// reference for what the preview shows.
TEST_F(DetailExportTest, PrintedRowsShadeEverySecondRowAndThePreviewWalksAndExportsEveryPage) {
    server.reply(lumeto::testing::Reply::json(detailReply("balfaturamento", manyRows(50))));
    window->setWindowTitle("BalFaturamento");
    window->GetData("BalFaturamento", "arvela", "2019-3-01", "2019-3-15", &connection);
    const DetailPages model(window->session(), "Faturamento");
    // 50 rows and the total make 51 lines, so 41 go on the first page and 10 on the second.
    ASSERT_EQ(model.pageCount(), 2);
    const std::vector<reporting::PreparedPage> pages{model.page(0), model.page(1)};
    EXPECT_TRUE(pages[0].setup.isA4());
    EXPECT_EQ(pages[0].setup.orientation, reporting::Orientation::Landscape);
    // Only shaded cells carry a fill, so counting the fills gives 20 even rows times 13 columns,
    // 260 in all.
    const auto shaded = std::count_if(pages[0].objects.begin(), pages[0].objects.end(),
                                      [](const auto& o) { return o.fill.has_value(); });
    EXPECT_EQ(shaded, 20 * 13) << "the 13 cells of rows 2, 4, ... 40 of the 41 on the first page";
    // Columns as wide as their content: no title or value is cut, and the
    // titles keep a gap between them.
    const auto& objects = pages[0].objects;
    // Object 0 is the heading and object 1 the first column title. The titles share one height on
    // the page, so this y tells them from the cells below.
    const double titlesTop = objects[1].rect.y;
    const reporting::ReportObject* previousTitle = nullptr;
    for (const auto& o : objects) {
        if (o.kind != reporting::ObjectKind::Memo || o.text.empty() || &o == &objects[0])
            continue;
        SCOPED_TRACE(o.text);
        // The page number and the total line are not cells of a column, so the rule about column
        // width does not apply to them.
        if (o.text.starts_with("Página") || o.text.starts_with("Total:"))
            continue;
        EXPECT_LE(reporting::textWidthMm(o), reporting::textRoomMm(o));
        if (o.rect.y != titlesTop)
            continue;
        if (previousTitle) {
            // Measured from the right edge of the title before to the left edge of this one, in
            // millimetres. The first title has no neighbour on its left and is only remembered.
            EXPECT_GE(o.rect.x - (previousTitle->rect.x + previousTitle->rect.width), 2.0);
        }
        previousTitle = &o;
    }

    EXPECT_EQ(window->output()->printButton()->text(), "Imprimir");
    reporting::ReportPreview* preview = window->output()->print();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->pageCount(), 2);
    EXPECT_EQ(preview->statusBar()->currentMessage(), "Página 1 de 2");
    // showPage counts from 0 while the status line counts from 1, so page 1 is announced as
    // "Página 2 de 2".
    preview->showPage(1);
    EXPECT_EQ(preview->currentPage(), 1);
    // The status line names the page shown.
    EXPECT_EQ(preview->statusBar()->currentMessage(), "Página 2 de 2");
    EXPECT_EQ(preview->page(), pages[1]);
    const fs::path pdf = dir / "p.pdf";
    // The preview stands on its second page here, yet the export must hold both pages and not just
    // the one on view.
    preview->exportTo(reporting::ExportFormat::Pdf, QString::fromStdString(pdf.string()));
    EXPECT_NE(
        lumeto::testing::commandOutput("pdfinfo '" + pdf.string() + "'").find("Pages:           2"),
        std::string::npos);
    const fs::path xlsx = dir / "p.xlsx";
    preview->exportTo(reporting::ExportFormat::Xlsx, QString::fromStdString(xlsx.string()));
    // Here the texts are in the shared strings part, unlike the detail workbook, which keeps them
    // in the sheet.
    const std::string strings = lumeto::testing::zipPart(xlsx.string(), "xl/sharedStrings.xml");
    // Both pages, one below the other.
    EXPECT_NE(strings.find(">LINHA 1<"), std::string::npos) << strings.substr(0, 400);
    // Row 50 is on the second page and row 1 on the first, so finding both shows that the two
    // pages went into the one workbook. The angle brackets keep LINHA 1 from matching LINHA 10.
    EXPECT_NE(strings.find(">LINHA 50<"), std::string::npos);
    preview->close();
}

} // namespace
} // namespace lumeto::detail::testing
