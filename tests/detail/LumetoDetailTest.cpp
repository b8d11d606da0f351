/*
 * Runs the detail command of lumeto against a test server that holds a prepared reply, then checks
 * the exit status, the JSON on standard output and the text on standard error. The reply is set
 * before the run, because the command fetches it while running. Status 0 comes with a JSON
 * document, 1 with a load that failed and 2 with words the command does not accept.
 */
#include "tests/detail/DetailFixture.h"

#include "platform/json/JsonValue.h"

#include "tests/tools/lumeto/LumetoRun.h"

namespace lumeto::detail::testing {
namespace {

namespace fs = std::filesystem;

using CliRun = lumeto::testing::LumetoRun;

// Runs lumeto with the words, the service password in its variable and the Brazilian settings.
CliRun lumeto(const std::vector<std::string>& words) {
    return lumeto::testing::runLumeto(words, {{{"VELMORA_PASSWORD", "segredo"}}, {}});
}

TEST(LumetoDetail, PrintsTheRowsTheGridShowsAfterTheFilters) {
    lumeto::testing::TestServer server;
    server.reply(lumeto::testing::Reply::json(detailReply("balfaturamento", turnoverRows())));
    // A filter is written FIELD:MODE:VALUE. The filter text expected below shows the modes used: 2
    // becomes "greater than" and 15 becomes "contains".
    const CliRun r =
        lumeto({"detail", "BalFaturamento", "--store", "arvela", "--from", "2019-3-01", "--to",
                "2019-3-15", "--url", server.url("/velmora/v2/dornave"), "--where", "Total:2:100",
                "--where", "Nome:15:CAIXA", "--sort", "Total"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The path carries the kind in lower case, then the store and both dates just as they were
    // typed, with the month unpadded.
    EXPECT_EQ(server.last().target,
              "/velmora/v2/dornave/balancete/detalhamento/balfaturamento/arvela/2019-3-01/"
              "2019-3-15");
    const auto out = json::Value::parse(r.out);
    EXPECT_EQ(out.at("title").asString(), "Faturamento");
    EXPECT_EQ(out.at("columns").size(), 13u);
    EXPECT_EQ(out.at("columns").element(12).at("name").asString(), "Total");
    ASSERT_EQ(out.at("rows").size(), 2u);
    EXPECT_EQ(out.at("rows").element(0).element(5).asString(), "MINI CAIXA");
    // Sorting is ascending: the 120,00 row comes first and the 150,00 row second. Cells are given
    // as display texts, not as JSON numbers.
    EXPECT_EQ(out.at("rows").element(1).element(12).asString(), "150,00");
    // This total ignores the filters and covers the whole period, while filteredTotal covers just
    // the two rows kept.
    EXPECT_EQ(out.at("total").asString(), "Total: 1.410,00");
    // The panel's count and the filtered total: 150,00 + 120,00 of 6 rows.
    EXPECT_EQ(out.at("count").asInt64(), 2);
    EXPECT_EQ(out.at("periodCount").asInt64(), 6);
    EXPECT_EQ(out.at("filteredTotal").asString(), "270,00");
    EXPECT_EQ(out.at("rowsText").asString(), "Filtrado: 2 linhas · 270,00");
    EXPECT_EQ(out.at("filter").asString(), "(Total>100) and (upper(Nome) like '%CAIXA%')");
    EXPECT_EQ(out.at("caption").asString(),
              "FILTRO: (TOTAL É MAIOR QUE 100) E (NOME CONTÉM 'CAIXA')");
}

TEST(LumetoDetail, FailuresGoToStandardErrorWithTheirStatus) {
    lumeto::testing::TestServer server;
    // The row holds nothing but an id, so the load fails on the missing data member and standard
    // output has to stay empty.
    server.reply(lumeto::testing::Reply::json(detailReply("balfaturamento", R"([{"id":1}])")));
    // Each case below copies these words and changes one thing, so the status can be put down to
    // that change.
    const std::vector<std::string> base{
        "detail",    "BalFaturamento", "--store",   "arvela", "--from",
        "2019-3-01", "--to",           "2019-3-15", "--url",  server.url("/velmora/v2/dornave")};
    const CliRun failed = lumeto(base);
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.empty());
    EXPECT_NE(failed.err.find("Value 'data' not found"), std::string::npos) << failed.err;

    auto usage = base;
    // Mode 99 is refused with the same usage text that explains the filter's form, and with status
    // 2 instead of the 1 of a failed load.
    usage.insert(usage.end(), {"--where", "Total:99:1"});
    const CliRun bad = lumeto(usage);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("--where espera CAMPO:MODO:VALOR"), std::string::npos) << bad.err;

    // A kind no table takes is a usage error, not an empty success.
    auto unknown = base;
    // Index 1 is the word after "detail", the kind's name.
    unknown[1] = "BalEstoqueEntradas";
    const CliRun none = lumeto(unknown);
    EXPECT_EQ(none.status, 2);
    EXPECT_NE(none.err.find("tipo de detalhe desconhecido: BalEstoqueEntradas"), std::string::npos)
        << none.err;
}

TEST(LumetoDetail, ARefusingEnvelopeIsAFailure) {
    lumeto::testing::TestServer server;
    // The refusal is in the body: success is false, and its message has to reach standard error
    // for the user to see.
    server.reply(lumeto::testing::Reply::json(
        R"({"success":false,"status":404,"message":"Loja desconhecida: nada"})"));
    const CliRun r = lumeto({"detail", "BalFaturamento", "--store", "nada", "--from", "2019-3-01",
                             "--to", "2019-3-15", "--url", server.url("/velmora/v2/dornave")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("Loja desconhecida: nada"), std::string::npos) << r.err;
}

} // namespace
} // namespace lumeto::detail::testing
