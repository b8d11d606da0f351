#include "tests/detail/DetailFixture.h"

#include "detail/GridPresentation.h"

#include <QHeaderView>
#include <QImage>
#include <QLabel>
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
        return std::string("Abc").substr(0, static_cast<std::size_t>(c.size));
    case ColumnType::Date:
        return "15/03/2019";
    case ColumnType::DateTime:
        return "15/03/2019 14:02:33";
    case ColumnType::Decimal:
        if (c.displayFormat.empty())
            return "1234,5";
        return c.displayFormat == "###,###.00 " ? "1.234,50 " : "1.234,50";
    }
    return {};
}

using DetailWindow = DetailWindowFixture;

TEST_F(DetailWindow, EveryKindLoadsOneRowWithItsTitleColumnsAndTotal) {
    for (const DetailKind& kind : resources::detailKinds()) {
        SCOPED_TRACE(std::string(kind.name));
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
        const std::string total = kind.rule == resources::TotalRule::SumTwo
                                      ? "Total Lucro: 1.234,50 | Total Venda: 1.234,50"
                                      : "Total: 1.234,50";
        EXPECT_EQ(window->totalText().toStdString(), total);
    }
}

TEST_F(DetailWindow, TitlesThatDifferFromTheNames) {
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

TEST_F(DetailWindow, AFailedRowKeepsThePostedOnesUnattachedWithoutTotal) {
    const auto& kind = *resources::findDetailKind("BalPagarFornecedor");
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
        EXPECT_EQ(window->windowTitle().toStdString(), kind.title);
        EXPECT_EQ(window->attachedTable(), nullptr);
        EXPECT_EQ(window->kindTable(kind).totalRowCount(), 1);
        EXPECT_EQ(window->totalText(), "");
    }
}

TEST_F(DetailWindow, KindIsMatchedInAnyCaseAndUnknownKindsLoadNothing) {
    load("BALFATURAMENTO", "[]");
    EXPECT_EQ(
        server.last().target,
        "/velmora/v2/dornave/balancete/detalhamento/balfaturamento/arvela/2019-3-01/2019-3-15");
    EXPECT_EQ(window->windowTitle(), "Faturamento");

    delete window.data();
    window = new TfrmLocalizarPedido();
    load("BalNada", R"([{"id":1}])");
    EXPECT_EQ(window->windowTitle(), "BalNada");
    EXPECT_EQ(window->attachedTable(), nullptr);

    // The member of an unknown kind is still required.
    server.reply(lumeto::testing::Reply::json(detailReply("outro", "[]")));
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
    load("BalFaturamento", "[]", "");
    EXPECT_EQ(server.last().target,
              "/velmora/v2/dornave/balancete/detalhamento/balfaturamento//2019-3-01/2019-3-15");
    EXPECT_EQ(TfrmLocalizarPedido::detailRoute("BalEntradas", "x", "2021-1-1", "2021-1-5"),
              "balancete/detalhamento/balentradas/x/2021-1-1/2021-1-5");
}

TEST_F(DetailWindow, RepliesThatCarryNothingLeaveTheWindowEmpty) {
    for (auto body : {std::string(R"({"success":false,"status":500})"),
                      std::string("<html><body>erro</body></html>")}) {
        delete window.data();
        window = new TfrmLocalizarPedido();
        window->setWindowTitle("BalFaturamento");
        server.reply(lumeto::testing::Reply::json(body));
        window->GetData("BalFaturamento", "arvela", "2019-3-01", "2019-3-15", &connection);
        EXPECT_EQ(window->windowTitle(), "BalFaturamento") << body;
        EXPECT_EQ(window->attachedTable(), nullptr) << body;
    }
}

TEST_F(DetailWindow, AFailedRequestSaysSoAndLeavesTheClientsEventAlone) {
    // A port that was just closed refuses the connection.
    std::string url;
    {
        lumeto::testing::TestServer closed;
        url = closed.url("/velmora/v2/dornave");
    }
    connection.SetDB(std::make_unique<velmora::TDB>(url, "admin", "segredo", "Velmora"));
    int seen = 0;
    connection.DB()->OnError = [&](velmora::TDB&, const std::string&, const std::string&) {
        ++seen;
    };
    try {
        window->GetData("BalFaturamento", "arvela", "2019-3-01", "2019-3-15", &connection);
        FAIL() << "no failure";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Falha ao consultar o serviço: ", 0), 0u) << e.what();
        EXPECT_GT(std::string(e.what()).size(),
                  std::string("Falha ao consultar o serviço: ").size());
    }
    EXPECT_EQ(seen, 1);
    ASSERT_TRUE(connection.DB()->OnError);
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
    grid->clearSelection();
    grid->selectionModel()->clearCurrentIndex();

    auto shadeOf = [&](int row) {
        const QRect r = grid->visualRect(grid->model()->index(row, 1));
        const QImage img = grid->viewport()->grab().toImage();
        return img.pixelColor(r.right() - 2, r.center().y());
    };
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(shadeOf(row) == rowShade(), row % 2 == 1) << "row " << row;

    // Filtered to rows 2..6, the shading follows the new positions.
    window->attachedTable()->setFilter("ID >= 2");
    window->attachedTable()->setFiltered(true);
    grid->clearSelection();
    EXPECT_EQ(window->dsTodos()->cellText(0, 0), "2");
    EXPECT_NE(shadeOf(0), rowShade());
    EXPECT_EQ(shadeOf(1), rowShade());
}

TEST(FitColumns, CaptionsFirstAndTheRestToTextColumnsBySize) {
    // Captions 30, 40, 50; one pixel of line each; 200 of client width.
    const std::vector<FitColumn> cols{{30, 0}, {40, 100}, {50, 60}};
    // free = 200 - 120 - 3 = 77: 77*100/160 = 48, 77*60/160 = 28.
    EXPECT_EQ(fitColumnWidths(cols, 200, 210, 64, true), (std::vector<int>{30, 88, 78}));
    // free = -23 shrinks the text columns, truncated toward zero: -14 and -8.
    EXPECT_EQ(fitColumnWidths(cols, 100, 110, 64, true), (std::vector<int>{30, 26, 42}));
    // Numbers and dates only: (210 - 64) / 2 each.
    EXPECT_EQ(fitColumnWidths({{30, 0}, {40, 0}}, 200, 210, 64, true), (std::vector<int>{73, 73}));
    EXPECT_TRUE(fitColumnWidths({}, 200, 210, 64, true).empty());
}

} // namespace
} // namespace lumeto::detail::testing
