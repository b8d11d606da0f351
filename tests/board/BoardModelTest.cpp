// The board model without any widget: which field each label shows, the
// colours from the values' signs, comparison mode and the store's captions.
#include "board/Board.h"
#include "board/BoardJson.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace lumeto::dashboard {
namespace {

// Folds ASCII letters only; FakeRecord uses it so that a field is found whatever the letter case
// the board asks with.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

// A record whose every field holds a value of its own, unless set.
struct FakeRecord {
    // Keys must be written in lower case, because number() folds the field before the lookup and a
    // mixed-case key would never match.
    std::map<std::string, double> numbers;
    std::string data = "15/03/2019", hora = "14:05:09";
    // Start value of the generated numbers; another base would give a second record different
    // figures for the same fields.
    double base = 0;

    double number(std::string_view field) const {
        const auto it = numbers.find(lower(field));
        if (it != numbers.end())
            return it->second;
        // Distinct per name, so a label showing a neighbour's field fails.
        double v = base;
        // Each step weighs the earlier letters by 1.7, so the order of letters counts too. With
        // base 0, "ab" gives 97, then 97 * 1.7 + 98 = 262.9, and the result is 262.25.
        for (char c : lower(field))
            v = v * 1.7 + double(static_cast<unsigned char>(c));
        // The remainder keeps the figure below 900001, and the quarter gives it decimals that two
        // places show exactly.
        return double(static_cast<long long>(v) % 900000) + 0.25;
    }
    // The lambdas hold this, not a copy, so the FakeRecord must outlive the BoardRecord, and
    // changes made to it later are still seen.
    BoardRecord record() const {
        return {[this](std::string_view f) { return number(f); },
                [this](std::string_view f) {
                    return f == "data" ? data : f == "hora" ? hora : "";
                }};
    }
};

// Built once on first use; the tests' expected texts rely on its dot for thousands and comma for
// decimals, as in "1.234,50".
const FormatSettings& brazil() {
    static const FormatSettings fs = FormatSettings::fromLocaleName("pt_BR");
    return fs;
}

TEST(BoardModel, LabelsShowTheirFieldsAndOpenTheirHandlers) {
    // Written from the board tables, not read from them: a swapped pair fails.
    struct Triple {
        const char* label;
        const char* field;
        // Empty where a click does nothing. The name need not follow the label: Label143 runs
        // Label6Click, and of the two labels showing servico1 only Label168 has a handler.
        const char* handler;
    } triples[] = {
        {"Label3", "estoqueEntradas", "Label3Click"},
        {"Label143", "estoqueVendasLojaMoto", "Label6Click"},
        {"Label14", "saldoMercadoriaAvariada", "Label14Click"},
        {"Label21", "estoqueTotal", "Label21Click"},
        {"Label100", "faturamentoBike", ""},
        {"Label106", "faturamentoLoja", "Label106Click"},
        {"Label107", "faturamento40", ""},
        {"Label110", "faturamento40", ""},
        {"Label149", "saldoTotal", "Label85Click"},
        {"Label168", "servico1", "Label117Click"},
        {"Label169", "servico1", ""},
        {"Label115", "saldoEndividadmento", ""},
        {"lf1", "perFaturamentoBike", ""},
        {"sa9", "perSaldoLucro", ""},
    };
    const FakeRecord rec;
    const Board board = Board::fill(rec.record(), nullptr, 0, brazil());
    for (const Triple& t : triples) {
        SCOPED_TRACE(t.label);
        const BoardEntry* e = board.find(t.label);
        // ASSERT leaves the test here, before the null pointer would be dereferenced below.
        ASSERT_NE(e, nullptr);
        ASSERT_NE(e->def, nullptr);
        // The expected text comes from the same formatter, so this checks which field is shown,
        // not how figures are written.
        EXPECT_EQ(e->text, figureString(rec.number(t.field), brazil()));
        EXPECT_EQ(e->def->click, t.handler);
    }
    // Generated figures end in ",25", so "100,00" cannot be one of this record's numbers shown as
    // it is.
    EXPECT_EQ(board.find("lfvT")->text, "100,00");
    EXPECT_EQ(board.find("Label4")->text, "(%)");
    EXPECT_EQ(board.stamp(), "Calculado em: 15/03/2019 14:05:09");
    EXPECT_EQ(board.entries().back().name, "Label141");
}

TEST(BoardModel, RedComesFromTheSignOfPlainFiguresOnly) {
    FakeRecord rec;
    // The two smallest amounts sit on either side of the rounding limit: -0.004 becomes "0,00" and
    // counts as positive, -0.005 becomes "-0,01" and stays negative. The sign is thus judged after
    // rounding to two places.
    rec.numbers = {{"estoqueentradas", -1234.5},  {"estoqueajustes", -0.004},
                   {"estoquedevolucoes", -0.005}, {"estoquevendas", 0.0},
                   {"estoquetotal", -10.0},       {"perfaturamentobike", -3.0}};
    const Board board = Board::fill(rec.record(), nullptr, 0, brazil());
    struct Case {
        const char* label;
        const char* text;
        ColorRole role;
        resources::Rgb color;
    } cases[] = {
        {"Label3", "-1.234,50", ColorRole::Negative, resources::kNegativeRed},
        // Rounds to zero: written without a sign and black.
        {"Label5", "0,00", ColorRole::Positive, resources::kBlack},
        {"Label7", "-0,01", ColorRole::Negative, resources::kNegativeRed},
        {"Label6", "0,00", ColorRole::Positive, resources::kBlack},
        // A negative total keeps its blue, a negative percentage its purple.
        {"Label21", "-10,00", ColorRole::Design, resources::kTotalBlue},
        {"lf1", "-3,00", ColorRole::Design, resources::kPercentPurple},
        {"Label141", "Calculado em: 15/03/2019 14:05:09", ColorRole::Design, {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const BoardEntry* e = board.find(c.label);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text, c.text);
        // Role and colour are checked apart because a Design entry keeps its own colour, which
        // differs from label to label.
        EXPECT_EQ(e->role, c.role);
        EXPECT_EQ(e->color, c.color);
    }
}

TEST(BoardModel, ComparisonShowsDifferencesAndBlanksThePercentages) {
    FakeRecord now, before;
    now.numbers = {{"faturamentoloja", 1500.0}, {"saldototal", 10.0}};
    before.numbers = {{"faturamentoloja", 250.25}, {"saldototal", 12.5}};
    // A date of its own, so that the stamp check at the end tells which of the two records the
    // stamp is taken from.
    before.data = "28/02/2019";
    const BoardRecord compared = before.record();
    const Board board = Board::fill(now.record(), &compared, 0, brazil());
    // The difference is calculation date minus comparison date: 1500 - 250.25 = 1249.75, and for
    // the next label 10 - 12.5 = -2.5.
    EXPECT_EQ(board.find("Label106")->text, "1.249,75");
    EXPECT_EQ(board.find("Label149")->text, "-2,50");
    EXPECT_EQ(board.find("Label149")->color, resources::kTotalBlue);
    for (const char* p : {"lf1", "lf12", "lffT", "lfvT", "lfv2", "sa1", "sa9"})
        EXPECT_EQ(board.find(p)->text, "") << p;
    EXPECT_EQ(board.stamp(), "Calculado em: 15/03/2019 14:05:09");
}

// A value the record lacks shows a dash in black, in either date of a
// comparison, and is named for the notice; the others show as ever.
TEST(BoardModel, AMissingValueShowsADashAndIsNamed) {
    FakeRecord now, before;
    // The value is there and negative, so a board that ignored the missing mark would show a red
    // "-1.500,00" instead of the black dash.
    now.numbers = {{"faturamentoloja", -1500.0}};
    BoardRecord calculation = now.record();
    calculation.missing = [](std::string_view f) { return lower(f) == "faturamentoloja"; };
    BoardRecord compared = before.record();
    // The comparison record lacks a different field, so each date's gap can be told apart in the
    // results.
    compared.missing = [](std::string_view f) { return lower(f) == "saldototal"; };
    const Board alone = Board::fill(calculation, nullptr, 0, brazil());
    EXPECT_EQ(alone.find("Label106")->text, kMissingText);
    EXPECT_TRUE(alone.find("Label106")->missing);
    EXPECT_EQ(alone.find("Label106")->color, resources::kBlack);
    // Without the comparison record its gap must not count, so this label still shows a generated
    // figure.
    EXPECT_NE(alone.find("Label149")->text, kMissingText);
    ASSERT_EQ(alone.missingFields().size(), 1u);
    // The field name is read back from the board, so the check covers the sentence and not the
    // letter case of the name.
    EXPECT_EQ(missingNotice("ARVELA", alone.missingFields()),
              "A loja ARVELA não trouxe o campo " + std::string(alone.missingFields()[0]));
    const Board both = Board::fill(calculation, &compared, 0, brazil());
    EXPECT_EQ(both.find("Label106")->text, kMissingText);
    EXPECT_EQ(both.find("Label149")->text, kMissingText);
    // The gaps of both dates are gathered: one field from the calculation record and one from the
    // comparison record.
    EXPECT_EQ(both.missingFields().size(), 2u);
    EXPECT_EQ(missingNotice("ARVELA", {}), "");
}

// The store is given by its position in the store table: 1, 7 and 8 take the second set of
// captions, while 0, 5 and -1, which stands for no store, take the first.
TEST(BoardModel, BicycleShopsNameTheirProductLinesDifferently) {
    const FakeRecord rec;
    struct Case {
        int store;
        const char* lines[6];
    } cases[] = {
        {0, {"Bicicleta", "Peças", "Borrachas", "Moto", "Peças", "Borrachas"}},
        {1, {"Varejo", "Peças", "Bikes", "Atacado", "Peças", "Bikes"}},
        {5, {"Bicicleta", "Peças", "Borrachas", "Moto", "Peças", "Borrachas"}},
        {7, {"Varejo", "Peças", "Bikes", "Atacado", "Peças", "Bikes"}},
        {8, {"Varejo", "Peças", "Bikes", "Atacado", "Peças", "Bikes"}},
        {-1, {"Bicicleta", "Peças", "Borrachas", "Moto", "Peças", "Borrachas"}},
    };
    // Same order as the six captions of each case, since one index walks both lists; the names
    // must be spelled as the board spells them.
    const char* names[] = {"lFatBike", "lFatBikePecas", "lFatBikeBorrahas",
                           "lFatMoto", "lFatMotoPecas", "lFatMotoBorrachas"};
    for (const Case& c : cases) {
        const Board board = Board::fill(rec.record(), nullptr, c.store, brazil());
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(board.find(names[i])->text, c.lines[i]) << c.store << ' ' << names[i];
    }
}

TEST(BoardModel, JsonLeavesTheStaticTextOut) {
    FakeRecord rec;
    rec.numbers = {{"estoqueentradas", -2.0}};
    const std::string json = boardJson(Board::fill(rec.record(), nullptr, 0, brazil()));
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test that also fixes Label3 as the first entry.
    EXPECT_EQ(json.rfind(R"({"Label3":{"text":"-2,00","color":"#ff0000"},)", 0), 0u) << json;
    EXPECT_NE(json.find(R"("Label21":{"text":)"), std::string::npos);
    // The closing quote ends the name, so that longer names beginning with Label4 do not match.
    EXPECT_EQ(json.find("Label4\""), std::string::npos);
    // The second closing brace ends the whole object, which makes the stamp the last entry.
    EXPECT_NE(
        json.find(R"("Label141":{"text":"Calculado em: 15/03/2019 14:05:09","color":"#ffffff"}})"),
        std::string::npos);
}

} // namespace
} // namespace lumeto::dashboard
