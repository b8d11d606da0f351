/*
 * Turns textual filter and sort clauses into steps on a loaded session, first through the parsers
 * alone and then against real rows. The fixture sets the pt_BR settings, queues one turnover reply
 * on a local server and loads it into the session, so the later tests start from the same six
 * rows. A clause goes through parseWhere or parseSort to applyWhere or applySort, and the outcome
 * is read back from the session's table or from its JSON snapshot.
 */
#include "tests/detail/DetailFixture.h"

#include "detail/DetailScript.h"
#include "detail/DetailSession.h"
#include "detail/FilterText.h"

#include <sstream>

namespace lumeto::detail::testing {
namespace {

TEST(DetailScript, ReadsWhereAndSortClauses) {
    // Mode 11 takes one value, so everything after the second colon belongs to it and "A:B" stays
    // whole. Mode 10 takes two, and there the third colon separates them.
    const auto w = parseWhere("Nome:11:A:B");
    EXPECT_EQ(w.field, "Nome");
    EXPECT_EQ(w.mode, 11);
    EXPECT_EQ(w.value1, "A:B") << "only the between modes take a second value";
    const auto between = parseWhere("Data:10:01/03/2019:05/03/2019");
    EXPECT_EQ(between.value1, "01/03/2019");
    EXPECT_EQ(between.value2, "05/03/2019");
    EXPECT_EQ(parseWhere("Nome:15").value1, "");
    // A missing value reads as empty, but a missing field or mode is refused. The highest mode is
    // 16, so 17 is the first number past the end.
    for (const char* bad : {"", "Nome", "Nome:x:1", "Nome:17:1", ":1:1", "Nome:-1:1"})
        EXPECT_THROW(parseWhere(bad), ScriptError) << bad;

    EXPECT_FALSE(parseSort("Total").descending);
    EXPECT_TRUE(parseSort("Total:D").descending);
    for (const char* bad : {"", ":D", "Total:X"})
        EXPECT_THROW(parseSort(bad), ScriptError) << bad;
}

// The steps run on a session alone: no window, no application.
class Script : public ::testing::Test {
protected:
    void SetUp() override {
        FormatSettings::setCurrent(FormatSettings::fromLocaleName("pt_BR"));
        connection.SetDB(std::make_unique<velmora::TDB>(server.url("/velmora/v2/dornave"), "admin",
                                                        "segredo", "Velmora"));
        // The reply must be queued before load, which makes the request that takes it.
        server.reply(lumeto::testing::Reply::json(detailReply("balfaturamento", turnoverRows())));
        session.load(*connection.DB(), "BalFaturamento", "arvela", "2019-3-01", "2019-3-15");
    }

    // Members are destroyed in reverse order, so the server outlives the connection and the
    // session that use it.
    lumeto::testing::TestServer server;
    velmora::TVelmoraConnection connection;
    DetailSession session;
};

TEST_F(Script, AppliesFiltersAndSortAsTheWindowDoes) {
    // Total above 100 keeps rows 2, 3, 4 and 5; the text filter then leaves 2 and 5, with 150,00
    // and 120,00. The field is typed as "nome" and still finds the column Nome.
    applyWhere(session, parseWhere("Total:2:100"));
    applyWhere(session, parseWhere("nome:15:caixa"));
    applySort(session, parseSort("Total:D"));
    const json::Node snap = detailSnapshot(session, session.title());
    const char* expected =
        R"j({"title":"Faturamento","columns":[{"name":"ID","title":"ID"},)j"
        R"j({"name":"Data","title":"Data"},{"name":"Pedido","title":"Pedido"},)j"
        R"j({"name":"TipoPG","title":"TipoPG"},{"name":"Codigo","title":"Codigo"},)j"
        R"j({"name":"Nome","title":"Nome"},{"name":"Tipo","title":"Tipo"},)j"
        R"j({"name":"Cor","title":"Cor"},{"name":"Fabricante","title":"Fabricante"},)j"
        R"j({"name":"Produto40","title":"Produto40"},{"name":"Valor","title":"Valor"},)j"
        R"j({"name":"Quantidade","title":"Quantidade"},{"name":"Total","title":"Total"}],)j"
        R"j("rows":[)j"
        R"j(["2","02/03/2019","1","A","1","CAIXA TERMICA","T","A","F","N","1,00","1","150,00"],)j"
        R"j(["5","05/03/2019","1","A","1","MINI CAIXA","T","A","F","N","1,00","1","120,00"]],)j"
        R"j("total":"Total: 1.410,00","count":2,"periodCount":6,)j"
        R"j("rowsText":"Filtrado: 2 linhas · 270,00","filteredTotal":"270,00",)j"
        R"j("filter":"(Total>100) and (upper(Nome) like '%CAIXA%')",)j"
        R"j("caption":"FILTRO: (TOTAL É MAIOR QUE 100) E (NOME CONTÉM 'CAIXA')"})j";
    EXPECT_EQ(snap.toJson(json::Style::Utf8), expected);
}

// The printed snapshot, written row by row, is the whole one's text: with
// every row, a filter that keeps none, and a sort.
TEST_F(Script, TheStreamedSnapshotIsTheWholeOnesText) {
    const auto same = [&](const char* step) {
        // A failed ASSERT leaves just this lambda, so the trace names the step that broke.
        SCOPED_TRACE(step);
        std::ostringstream out;
        ASSERT_TRUE(writeDetailSnapshot(session, session.title(), out));
        EXPECT_EQ(out.str(), detailSnapshot(session, session.title()).toJson(json::Style::Utf8));
    };
    same("every row");
    applySort(session, parseSort("Nome:D"));
    same("sorted");
    applyWhere(session, parseWhere("Total:2:100000"));
    ASSERT_EQ(session.table()->recordCount(), 0);
    same("no row");
    std::ostringstream broken;
    // A stream already marked bad takes no text, and the writer has to report that by returning
    // false.
    broken.setstate(std::ios::badbit);
    EXPECT_FALSE(writeDetailSnapshot(session, session.title(), broken));
}

TEST_F(Script, DatesAreTypedAsTheShortDate) {
    applyWhere(session, parseWhere("Data:9:04/03/2019"));
    EXPECT_EQ(session.table()->filter(), "(Data > '04/03/2019')");
    EXPECT_EQ(session.table()->recordCount(), 2);
    EXPECT_THROW(applyWhere(session, parseWhere("Data:9:2019-03-04")), ScriptError);
}

TEST_F(Script, RefusesWhatTheMenusDoNotOffer) {
    struct Case {
        const char* where;
        const char* error;
    } cases[] = {
        {"Preco:2:1", "coluna inexistente: Preco"},
        {"Total:11:A", "o modo 11 não está no menu da coluna Total (MenuNumero)"},
        {"Nome:2:1", "o modo 2 não está no menu da coluna Nome (MenuString)"},
    };
    for (const auto& c : cases) {
        // The column is looked up first, then the mode is held against that column's menu.
        // Reaching ADD_FAILURE means that nothing was thrown.
        try {
            applyWhere(session, parseWhere(c.where));
            ADD_FAILURE() << c.where;
        } catch (const ScriptError& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    // Mode 0 is in the number menu, so this clause gets past both checks above and fails on its
    // value, with another exception type. No refused step may leave a filter behind.
    EXPECT_THROW(applyWhere(session, parseWhere("Total:0:abc")), FilterInputError);
    EXPECT_EQ(session.table()->filter(), "");
}

} // namespace
} // namespace lumeto::detail::testing
