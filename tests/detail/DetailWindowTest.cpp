/*
 * Loads the detail window from canned service replies and checks what the user then sees: title,
 * columns, cell texts, total, row shading and column widths. Expected values come from the table
 * of detail kinds, so the loops over it also cover a kind added there. A test queues a reply, lets
 * the window fetch it through the connection and reads the grid model or the attached table. Other
 * tests cover replies and requests that fail, closing with Esc and the arithmetic that shares out
 * the grid's width.
 */
#include "tests/detail/DetailFixture.h"

#include "tools/velmora-demo/DetailReply.h"

#include "detail/GridPresentation.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace lumeto::detail::testing {
namespace {

using resources::ColumnType;
using resources::DetailKind;

// One row of a kind: every member filled by its type, amounts as JSON numbers.
std::string oneRow(const DetailKind& kind) {
    std::string row = "{";
    for (const auto& c : kind.columns) {
        // The row starts as a lone brace, so a length above one means a member is already written
        // and a comma is due.
        if (row.size() > 1)
            row += ",";
        row += "\"" + std::string(c.member) + "\":";
        switch (c.type) {
        case ColumnType::Integer:
            row += "7";
            break;
        case ColumnType::Text:
            row += "\"Abc\"";
            break;
        case ColumnType::Date:
            row += "\"15/03/2019\"";
            break;
        case ColumnType::DateTime:
            row += "\"15/03/2019 14:02:33\"";
            break;
        case ColumnType::Decimal:
            // One amount serves every decimal column, so the expected sums can be fixed texts;
            // "1234.5" has to come out as "1.234,50" where the column has a grouped format.
            row += "1234.5";
            break;
        }
    }
    return row + "}";
}

// What the grid must show for that row.
std::string shown(const resources::DetailColumn& c) {
    switch (c.type) {
    case ColumnType::Integer:
        return "7";
    case ColumnType::Text:
        // Text is cut to the size of its column: with a size of 1, "Abc" shows as "A".
        return std::string("Abc").substr(0, static_cast<std::size_t>(c.size));
    case ColumnType::Date:
        return "15/03/2019";
    case ColumnType::DateTime:
        return "15/03/2019 14:02:33";
    case ColumnType::Decimal:
        if (c.displayFormat.empty())
            return "1234,5";
        // The blank at the end of this format is literal and is part of the cell's text, so the
        // expected text carries it too.
        return c.displayFormat == "###,###.00 " ? "1.234,50 " : "1.234,50";
    }
    return {};
}

using DetailWindow = DetailWindowFixture;

TEST_F(DetailWindow, EveryKindLoadsOneRowWithItsTitleColumnsAndTotal) {
    for (const DetailKind& kind : resources::detailKinds()) {
        SCOPED_TRACE(std::string(kind.name));
        // A fresh window for each kind, so that no title, table or total from the one before can
        // make a check pass.
        delete window.data();
        window = new TfrmLocalizarPedido();
        load(std::string(kind.name), "[" + oneRow(kind) + "]");

        EXPECT_EQ(server.last().target, "/velmora/v2/dornave/balancete/detalhamento/" +
                                            std::string(kind.segment) +
                                            "/arvela/2019-3-01/2019-3-15");
        EXPECT_EQ(window->windowTitle().toStdString(), kind.title);
        auto* model = window->dsTodos();
        ASSERT_EQ(model->columnCount(), static_cast<int>(kind.columns.size()));
        ASSERT_EQ(model->rowCount(), 1);
        for (int c = 0; c < model->columnCount(); ++c) {
            const auto& col = kind.columns[static_cast<std::size_t>(c)];
            EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString().toStdString(), col.title);
            EXPECT_EQ(cell(0, c), shown(col)) << col.name;
        }
        // With a single row the sum is that row's amount, and a kind that sums two columns shows
        // the same figure twice.
        const std::string total = kind.rule == resources::TotalRule::SumTwo
                                      ? "Total Lucro: 1.234,50 | Total Venda: 1.234,50"
                                      : "Total: 1.234,50";
        EXPECT_EQ(window->totalText().toStdString(), total);
    }
}

TEST_F(DetailWindow, TitlesThatDifferFromTheNames) {
    // A column's title and its field name are separate: column 8 reads "Preço" in the grid while
    // the table knows it as "Preco", the name a filter expression has to use.
    load("BalSaldoLiquido", "[" + oneRow(*resources::findDetailKind("BalSaldoLiquido")) + "]");
    auto* model = window->dsTodos();
    EXPECT_EQ(model->headerData(8, Qt::Horizontal).toString(), "Preço");
    EXPECT_EQ(model->headerData(10, Qt::Horizontal).toString(), "Lucro %");
    EXPECT_EQ(model->headerData(12, Qt::Horizontal).toString(), "Total Lucro");
    EXPECT_EQ(window->attachedTable()->fieldDef(8).name, "Preco");
}

TEST_F(DetailWindow, AnEmptyArrayShowsOnlyTheTitleButTurnoverShowsItsColumnsAndZero) {
    for (const DetailKind& kind : resources::detailKinds()) {
        SCOPED_TRACE(std::string(kind.name));
        delete window.data();
        window = new TfrmLocalizarPedido();
        load(std::string(kind.name), "[]");
        EXPECT_EQ(window->windowTitle().toStdString(), kind.title);
        // With attachWhenEmpty the table is attached without rows, which gives the 13 columns and
        // a zero total. Otherwise nothing is attached, and the total stays blank instead of
        // reading zero.
        if (kind.attachWhenEmpty) {
            EXPECT_EQ(window->dsTodos()->columnCount(), 13);
            EXPECT_EQ(window->dsTodos()->rowCount(), 0);
            EXPECT_EQ(window->totalText(), "Total: 0,00");
        } else {
            EXPECT_EQ(window->attachedTable(), nullptr);
            EXPECT_EQ(window->dsTodos()->columnCount(), 0);
            EXPECT_EQ(window->totalText(), "");
        }
    }
}

TEST_F(DetailWindow, AFailedRowDropsTheWholeReplyUnattachedWithoutTotal) {
    const auto& kind = *resources::findDetailKind("BalPagarFornecedor");
    // Both replies begin with a good row and fail on the second, once by a missing member and once
    // by an amount sent as text with a dot for the decimals, which the pt_BR settings do not
    // accept.
    struct Case {
        const char* rows;
        const char* error;
    } cases[] = {
        {R"([{"id":1,"fornecedor":"F","valor":1},{"id":2,"valor":2}])",
         "Value 'fornecedor' not found"},
        {R"([{"id":1,"fornecedor":"F","valor":1},{"id":2,"fornecedor":"G","valor":"1234.56"}])",
         "'1234.56' is not a valid floating point value"},
    };
    for (const auto& c : cases) {
        delete window.data();
        window = new TfrmLocalizarPedido();
        try {
            load("BalPagarFornecedor", c.rows);
            ADD_FAILURE() << "no failure for " << c.rows;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
        // The title is already the kind's own by the time the rows are read, so it stays after the
        // failure. The good first row must not: the kind's table has to be empty again, not merely
        // left unattached.
        EXPECT_EQ(window->windowTitle().toStdString(), kind.title);
        EXPECT_EQ(window->attachedTable(), nullptr);
        EXPECT_EQ(window->kindTable(kind).totalRowCount(), 0);
        EXPECT_EQ(window->totalText(), "");
    }
}

TEST_F(DetailWindow, KindIsMatchedInAnyCaseAndUnknownKindsLoadNothing) {
    // The name is looked up without regard to case and goes into the route in small letters,
    // whatever the caller passes.
    load("BALFATURAMENTO", "[]");
    EXPECT_EQ(
        server.last().target,
        "/velmora/v2/dornave/balancete/detalhamento/balfaturamento/arvela/2019-3-01/2019-3-15");
    EXPECT_EQ(window->windowTitle(), "Faturamento");

    delete window.data();
    window = new TfrmLocalizarPedido();
    load("BalNada", R"([{"id":1}])");
    // An unknown kind has no title of its own, so the window keeps the plain name.
    EXPECT_EQ(window->windowTitle(), "BalNada");
    EXPECT_EQ(window->attachedTable(), nullptr);

    // The member of an unknown kind is still required.
    server.reply(lumeto::testing::Reply::json(detailReply("outro", "[]")));
    // The inner handler checks the message and throws again, because EXPECT_THROW passes only if
    // the exception leaves the block.
    EXPECT_THROW(
        {
            try {
                window->GetData("BalNada", "arvela", "a", "b", &connection);
            } catch (const std::exception& e) {
                EXPECT_STREQ(e.what(), "Value 'balnada' not found");
                throw;
            }
        },
        std::exception);
}

TEST_F(DetailWindow, StoreAndDatesGoIntoTheRouteUnchanged) {
    // An empty store still takes its place in the route, hence the two slashes in a row; the dates
    // keep their unpadded month.
    load("BalFaturamento", "[]", "");
    EXPECT_EQ(server.last().target,
              "/velmora/v2/dornave/balancete/detalhamento/balfaturamento//2019-3-01/2019-3-15");
    EXPECT_EQ(TfrmLocalizarPedido::detailRoute("BalEntradas", "x", "2021-1-1", "2021-1-5"),
              "balancete/detalhamento/balentradas/x/2021-1-1/2021-1-5");
}

// A refusal or a body that is no JSON is a failure the caller shows, not an
// empty window that reads as "no rows".
TEST_F(DetailWindow, RepliesThatCarryNothingAreFailuresWithTheirReason) {
    // A refusal without a message gets a general reason, one with a message passes that on, and a
    // body that cannot be parsed has a reason of its own.
    const struct {
        std::string body;
        const char* reason;
    } cases[] = {
        {R"({"success":false,"status":500})", "o serviço recusou a consulta"},
        {R"({"success":false,"status":500,"message":"Data inválida"})", "Data inválida"},
        {"<html><body>erro</body></html>", "a resposta do serviço não é JSON"},
    };
    for (const auto& c : cases) {
        delete window.data();
        window = new TfrmLocalizarPedido();
        window->setWindowTitle("BalFaturamento");
        server.reply(lumeto::testing::Reply::json(c.body));
        try {
            window->GetData("BalFaturamento", "arvela", "2019-3-01", "2019-3-15", &connection);
            ADD_FAILURE() << "no failure for " << c.body;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), c.reason);
        }
        // The title was set by hand to the name of the kind. Had the reply been accepted it would
        // now read "Faturamento", so the title must not change before the reply has proved usable.
        EXPECT_EQ(window->windowTitle(), "BalFaturamento") << c.body;
        EXPECT_EQ(window->attachedTable(), nullptr) << c.body;
    }
}

TEST_F(DetailWindow, AFailedRequestSaysSoAndLeavesTheClientsEventAlone) {
    // A port that was just closed refuses the connection.
    std::string url;
    {
        // The server lives just for this block. Its destructor frees the port, while the address
        // stays behind in url.
        lumeto::testing::TestServer closed;
        url = closed.url("/velmora/v2/dornave");
    }
    connection.SetDB(std::make_unique<velmora::TDB>(url, "admin", "segredo", "Velmora"));
    int seen = 0;
    // The client's own handler counts its calls. GetData must report the failure to its caller,
    // yet this handler still has to run once and still be in place afterwards.
    connection.DB()->OnError = [&](velmora::TDB&, const std::string&, const std::string&) {
        ++seen;
    };
    try {
        window->GetData("BalFaturamento", "arvela", "2019-3-01", "2019-3-15", &connection);
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        // Calling rfind with position 0 tests for a prefix. The size check below it makes sure
        // that a reason follows the prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Falha ao consultar o serviço: ", 0), 0u) << e.what();
        EXPECT_GT(std::string(e.what()).size(),
                  std::string("Falha ao consultar o serviço: ").size());
    }
    EXPECT_EQ(seen, 1);
    ASSERT_TRUE(connection.DB()->OnError);
    // The pointer has to be back to the arrow on the failing path as well as after a good load.
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(DetailWindow, EscClosesAndFreesTheWindowWhereverTheFocusIs) {
    load("BalPagarFornecedor", R"([{"id":1,"fornecedor":"F","valor":1}])");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    window->ShowFilterBox(0, "É Igual a...");
    QWidget* edit = window->findChild<QWidget*>("Edit1");
    ASSERT_TRUE(edit && edit->isVisible());
    QTest::keyClick(edit, Qt::Key_Escape);
    // The window is freed by a deferred delete, which waits for an event loop that this test does
    // not run. Sending those events by hand carries it out, and the guarded pointer then reads
    // null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

// The keys are watched on the window's own widgets, those made later too,
// not on the whole application.
TEST_F(DetailWindow, EscAlsoClosesFromAWidgetAddedLater) {
    load("BalPagarFornecedor", R"([{"id":1,"fornecedor":"F","valor":1}])");
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    auto* box = new QWidget(window.data());
    // The edit is a grandchild of the window, inside a box that was itself added after loading, so
    // the watch has to reach widgets below the direct children too.
    auto* late = new QLineEdit(box);
    box->show();
    late->setFocus();
    QTest::keyClick(late, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(DetailWindow, EverySecondRowOfTheCurrentOrderIsShaded) {
    std::string rows = "[";
    for (int i = 1; i <= 6; ++i)
        rows += std::string(i > 1 ? "," : "") + R"({"id":)" + std::to_string(i) +
                R"(,"fornecedor":"F)" + std::to_string(i) + R"(","valor":)" + std::to_string(i) +
                "}";
    load("BalPagarFornecedor", rows + "]");
    window->resize(500, 300);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    QTableView* grid = window->grid();
    // The selection and the current cell are painted over the row's background and would hide the
    // shade being measured.
    grid->clearSelection();
    grid->selectionModel()->clearCurrentIndex();

    auto shadeOf = [&](int row) {
        const QRect r = grid->visualRect(grid->model()->index(row, 1));
        const QImage img = grid->viewport()->grab().toImage();
        // Samples a point just inside the right edge of the second column, away from the short
        // names "F1" to "F6", so that the colour read is the background and not a letter.
        return img.pixelColor(r.right() - 2, r.center().y());
    };
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(shadeOf(row) == rowShade(), row % 2 == 1) << "row " << row;

    // Filtered to rows 2..6, the shading follows the new positions.
    window->attachedTable()->setFilter("ID >= 2");
    // The row with ID 2 was shaded at position 1. It moves up to position 0 and must lose its
    // shade, since that depends on where a row stands and not on which row it is.
    window->attachedTable()->setFiltered(true);
    grid->clearSelection();
    EXPECT_EQ(window->dsTodos()->cellText(0, 0), "2");
    EXPECT_NE(shadeOf(0), rowShade());
    EXPECT_EQ(shadeOf(1), rowShade());
}

// A column gives its caption width, its text size, which is 0 if it takes no share by size, and
// the width of its values. In the first case the columns start at 45, 40 and 50, together 135, and
// the shares make them 45, 40+38 and 50+23. Division rounds down, so a pixel may stay unused: the
// widths and lines come to 199 of 200.
TEST(FitColumns, FiguresWholeAndTheRestToTextColumnsBySize) {
    // Captions 30, 40, 50; one pixel of line each; a number 45 wide at most.
    const std::vector<FitColumn> cols{{30, 0, 45}, {40, 100, 300}, {50, 60, 20}};
    // free = 200 - 135 - 3 = 62: 62*100/160 = 38, 62*60/160 = 23.
    EXPECT_EQ(fitColumnWidths(cols, 200, 80, true), (std::vector<int>{45, 78, 73}));
    // No room: the number stays whole, text takes its value up to the floor, and the grid scrolls.
    EXPECT_EQ(fitColumnWidths(cols, 100, 80, true), (std::vector<int>{45, 80, 50}));
    // Numbers, dates and short text only: the free width evenly, (200 - 75 - 2) / 2 each.
    EXPECT_EQ(fitColumnWidths({{30, 0, 0}, {40, 0, 45}}, 200, 80, true),
              (std::vector<int>{91, 106}));
    // Without columns the result is empty, and there is no size total to divide by.
    EXPECT_TRUE(fitColumnWidths({}, 200, 80, true).empty());
}

// Every kind with demo rows at the size the board opens it: no figure is cut.
TEST_F(DetailWindowFixture, NoNumberDateOrShortTextCellIsCutAtTheDesignSize) {
    demo::DemoSettings settings;
    // Sixty rows for each kind give the widths a spread of generated values to cope with, not just
    // one convenient row.
    settings.rowsPerReply = 60;
    const demo::DemoData data(settings);
    for (const DetailKind& kind : resources::detailKinds()) {
        demo::DetailReply reply(data, kind, 2, daysFromCivil(2019, 3, 1),
                                daysFromCivil(2019, 3, 31));
        demo::StringSink sink;
        reply.writeAll(sink);
        server.reply(lumeto::testing::Reply::json(sink.text()));
        delete window.data();
        window = new TfrmLocalizarPedido();
        // The name is a view with a length, not a C string, so it is converted with its size
        // given.
        window->GetData(QString::fromUtf8(kind.name.data(), qsizetype(kind.name.size())), "arvela",
                        "2019-3-01", "2019-3-31", &connection);
        window->resize(1282, 769);
        window->show();
        // Column widths are fitted to the real viewport, so the window must be laid out at its
        // final size before they are measured.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
        QTableView* grid = window->grid();
        const memtable::MemTable* table = window->attachedTable();
        ASSERT_NE(table, nullptr) << kind.name;
        ASSERT_GT(table->recordCount(), 0) << kind.name;
        // As the delegate lays text out: in fractions of a pixel.
        const QFontMetricsF fm(grid->font());
        for (int c = 0; c < table->fieldCount(); ++c) {
            const auto& def = table->fieldDef(c);
            // Text columns longer than 10 characters share what width is left and may be cut.
            // Numbers, dates and short texts have to fit whole.
            if (memtable::isTextType(def.type) && def.size > 10)
                continue;
            const int room = cellTextRoom(*grid, grid->horizontalHeader()->sectionSize(c));
            for (int r = 0; r < table->recordCount(); ++r) {
                const QString text = window->dsTodos()->cellText(r, c);
                // The advance is compared as a fraction against whole pixels. Rounding it first
                // could let a text pass that is slightly too wide.
                ASSERT_LE(fm.horizontalAdvance(text), qreal(room))
                    << kind.name << "." << def.name << " row " << r << ": " << text.toStdString();
            }
        }
        window->close();
    }
}

} // namespace
} // namespace lumeto::detail::testing
