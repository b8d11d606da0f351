// The detail print's page model: each page laid out from its own rows when
// asked for, in any order, gives the pages a walk through every row would,
// and the preview over it walks, jumps and writes them all.
#include "tests/detail/DetailFixture.h"

#include "detail/DetailOutput.h"
#include "detail/DetailPrint.h"
#include "detail/DetailScript.h"
#include "detail/DetailSession.h"
#include "platform/report/ReportPreview.h"
#include "tests/support/CommandOutput.h"

#include <QApplication>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace lumeto::detail::testing {
namespace {

namespace fs = std::filesystem;

// Rows numbered 1..n; row i has "LINHA i" as Nome and a Total of i.
std::string numberedRows(int n) {
    std::string out = "[";
    for (int i = 1; i <= n; ++i)
        out += std::string(i > 1 ? "," : "") + R"({"id":)" + std::to_string(i) +
               R"(,"data":"01/03/2019","pedido":1,"tipoPg":"A","codigo":1,"nome":"LINHA )" +
               std::to_string(i) +
               R"(","tipo":"T","cor":"A","fabricante":"F","produto40":"N","valor":1,)"
               R"("quantidade":1,"total":)" +
               std::to_string(i) + "}";
    return out + "]";
}

constexpr int kNome = 5; // the column of "LINHA i"

// What a page holds: the Nome of each row in its order, the total lines (bold,
// right-aligned across the page) and the line at its foot.
struct PageText {
    std::vector<std::string> names;
    std::vector<std::string> totals;
    std::string foot;
};

PageText readPage(const reporting::PreparedPage& page) {
    // Each title keeps half the gap between columns at its left.
    const double nomeLeft = page.objects[1 + kNome].rect.x - 1.25;
    PageText out;
    for (const auto& o : page.objects) {
        if (o.kind != reporting::ObjectKind::Memo)
            continue;
        if (o.text.starts_with("Página "))
            out.foot = o.text;
        else if (o.font.bold && o.halign == reporting::HAlign::Right && o.rect.width > 200)
            out.totals.push_back(o.text);
        else if (!o.font.bold && std::abs(o.rect.x - nomeLeft) < 1e-6)
            out.names.push_back(o.text);
    }
    return out;
}

class DetailPrintTest : public DetailWindowFixture {
protected:
    std::unique_ptr<DetailSession> session(int rows, const char* where = nullptr,
                                           const char* sort = nullptr) {
        server.reply(
            lumeto::testing::Reply::json(detailReply("balfaturamento", numberedRows(rows))));
        auto s = std::make_unique<DetailSession>();
        s->load(*connection.DB(), "BalFaturamento", "arvela", "2019-3-01", "2019-3-15");
        if (where)
            applyWhere(*s, parseWhere(where));
        if (sort)
            applySort(*s, parseSort(sort));
        return s;
    }
};

struct Case {
    int rows;
    const char* where;
    const char* sort;
    int pages;
    const char* why;
};

// 41 rows fit on a page; the total lines take rows' places after the last row.
const Case cases[] = {
    {1, nullptr, nullptr, 1, "one row and its total"},
    {40, nullptr, nullptr, 1, "40 rows and the total fill the page exactly"},
    {41, nullptr, nullptr, 2, "a full page of rows puts the total alone on a second page"},
    {100, nullptr, "ID:D", 3, "descending: page 1 from 100 down to 60"},
    {200, "Total:2:120", nullptr, 2,
     "80 rows left by the filter and two total lines fill two pages"},
    {200, "Total:2:121", "Total:D", 2, "79 rows and two lines, sorted: one place left on page 2"},
    {200, "Total:2:500", nullptr, 1, "no row left: the total lines alone"},
};

TEST_F(DetailPrintTest, EachPageMadeOnItsOwnHoldsTheRowsAWalkThroughEveryRowGivesIt) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const auto s = session(c.rows, c.where, c.sort);
        const DetailPages pages(*s, "Faturamento");
        ASSERT_EQ(pages.rowsPerPage(), 41);
        ASSERT_EQ(pages.pageCount(), c.pages);
        const memtable::MemTable& table = *s->table();
        std::vector<std::string> shown;
        for (int r = 0; r < table.recordCount(); ++r)
            shown.push_back(table.displayTextAt(r, kNome));

        // Asked last first, then the rest: each page stands on its own.
        std::vector<PageText> read(static_cast<std::size_t>(c.pages));
        for (int p = c.pages - 1; p >= 0; --p)
            read[static_cast<std::size_t>(p)] = readPage(pages.page(p));
        std::vector<std::string> printed;
        for (int p = 0; p < c.pages; ++p) {
            SCOPED_TRACE(p + 1);
            const PageText& page = read[static_cast<std::size_t>(p)];
            EXPECT_EQ(page.foot,
                      "Página " + std::to_string(p + 1) + " de " + std::to_string(c.pages));
            if (p < c.pages - 1) {
                EXPECT_TRUE(page.totals.empty());
                EXPECT_EQ(page.names.size(), 41u) << "only the last page is short";
            }
            printed.insert(printed.end(), page.names.begin(), page.names.end());
        }
        EXPECT_EQ(printed, shown) << "every row shown, once, in the grid's order";
        EXPECT_EQ(read.back().totals, s->closingLines());
        EXPECT_EQ(pages.page(c.pages - 1), pages.page(c.pages - 1)) << "asked twice, the same";
    }
}

TEST_F(DetailPrintTest, TheFilteredPrintEndsWithThePeriodTotalAndTheFilteredCountAndTotal) {
    const auto s = session(100, "Total:2:90", "Total:D");
    const DetailPages pages(*s, "Faturamento");
    ASSERT_EQ(pages.pageCount(), 1);
    // 1 + 2 + ... + 100 = 5050 in the period; 91 + ... + 100 = 955 left.
    EXPECT_EQ(readPage(pages.page(0)).totals,
              (std::vector<std::string>{"Total do período (100 linhas): 5.050,00",
                                        "Filtrado: 10 linhas · 955,00"}));
    EXPECT_NE(pages.page(0).objects[0].text.find("FILTRO: (TOTAL É MAIOR QUE 90)"),
              std::string::npos);
}

TEST_F(DetailPrintTest, ThePreviewGoesToTheFirstTheLastAndATypedPageAndWritesEveryPage) {
    load("BalFaturamento", numberedRows(500));
    reporting::ReportPreview* preview = window->output()->print();
    ASSERT_NE(preview, nullptr);
    ASSERT_EQ(preview->pageCount(), 13) << "500 rows and the total: 501 lines, 41 a page";
    const DetailPages model(window->session(), window->windowTitle().toStdString());
    auto* box = preview->findChild<QSpinBox*>("pbNavigator");
    ASSERT_NE(box, nullptr);
    const auto at = [&](int page) {
        SCOPED_TRACE(page + 1);
        EXPECT_EQ(preview->currentPage(), page);
        const QString where = QStringLiteral("Página %1 de 13").arg(page + 1);
        EXPECT_EQ(preview->statusBar()->currentMessage(), where);
        EXPECT_EQ(box->text(), where);
        EXPECT_EQ(preview->page(), model.page(page));
    };
    // The keys go through the window's shortcuts, as when the user presses them.
    QApplication::setActiveWindow(preview);
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
    at(0);
    QTest::keyClick(preview, Qt::Key_End);
    at(12);
    QTest::keyClick(preview, Qt::Key_PageUp);
    at(11);
    QTest::keyClick(preview, Qt::Key_Home);
    at(0);
    // A page number typed in the navigator and Enter; it takes no number past the last.
    for (const auto& [typed, page] : {std::pair{"7", 6}, std::pair{"99", 8}}) {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        at(page);
    }

    if (std::system("command -v pdfinfo > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdfinfo is not installed";
    char pattern[] = "/tmp/lumeto-detail-print-XXXXXX";
    const fs::path dir = ::mkdtemp(pattern);
    const fs::path pdf = dir / "todas.pdf";
    preview->exportTo(reporting::ExportFormat::Pdf, QString::fromStdString(pdf.string()));
    const std::string info = lumeto::testing::commandOutput("pdfinfo '" + pdf.string() + "'");
    EXPECT_NE(info.find("Pages:           13"), std::string::npos) << info;
    // The information added after the pages were written.
    EXPECT_NE(info.find("Creator:         " + QCoreApplication::applicationName().toStdString()),
              std::string::npos)
        << info;
    EXPECT_EQ(lumeto::testing::commandOutput("pdftotext -f 13 -l 13 '" + pdf.string() +
                                             "' - | grep -c 'LINHA'"),
              "8\n")
        << "rows 493 to 500 and nothing else on the last page";
    preview->close();
    fs::remove_all(dir);
}

} // namespace
} // namespace lumeto::detail::testing
