#include "detail/FilterText.h"

#include <gtest/gtest.h>

namespace lumeto::detail {
namespace {

const FormatSettings kBr = FormatSettings::fromLocaleName("pt_BR");

struct ModeCase {
    int mode;
    const char* field;
    FilterValues values;
    const char* expression;
};

TEST(FilterExpression, EachModeWritesItsExpression) {
    const DateDays d15 = daysFromCivil(2019, 3, 15);
    const DateDays d31 = daysFromCivil(2019, 3, 31);
    const ModeCase cases[] = {
        {0, "Valor", {"100", "", "", 0, 0}, "(Valor=100)"},
        {1, "Valor", {"100", "", "", 0, 0}, "(Valor<>100)"},
        {2, "Valor", {"100", "", "", 0, 0}, "(Valor>100)"},
        {3, "Valor", {"1E5", "", "", 0, 0}, "(Valor>=1E5)"},
        {4, "Valor", {"-5", "", "", 0, 0}, "(Valor<-5)"},
        {5, "Valor", {"12,5", "", "", 0, 0}, "(Valor<=12,5)"},
        {6, "Valor", {"", "1.5", "20", 0, 0}, "(Valor between 1.5 and 20)"},
        {7, "Data", {"", "", "", d15, 0}, "(Data = '15/03/2019')"},
        {8, "Data", {"", "", "", d15, 0}, "(Data < '15/03/2019')"},
        {9, "Data", {"", "", "", d15, 0}, "(Data > '15/03/2019')"},
        {10, "Data", {"", "", "", d15, d31}, "(Data between '15/03/2019' and '31/03/2019')"},
        {11, "Nome", {"CAIXA D'AGUA", "", "", 0, 0}, "(Nome = 'CAIXA D''AGUA')"},
        {12, "Nome", {"A", "", "", 0, 0}, "(Nome <> 'A')"},
        {13, "Nome", {"CAI", "", "", 0, 0}, "(Nome like 'CAI%')"},
        {14, "Nome", {"XA", "", "", 0, 0}, "(Nome like '%XA')"},
        {15, "Nome", {"", "", "", 0, 0}, "(Nome like '%%')"},
        {16, "Nome", {"O'", "", "", 0, 0}, "(Nome not like '%O''%')"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filterExpression(c.mode, c.field, c.values, kBr), c.expression)
            << "mode " << c.mode;
}

TEST(FilterExpression, NumberModesTakeOnlyNumbers) {
    // Whatever is typed where a number goes must not change the expression's shape.
    for (const char* typed : {"", "  ", "abc", "1 or 1=1", "1)", "1.2.3", "-", "1E", "1,2e5.1"}) {
        FilterValues v;
        v.edit1 = typed;
        v.edit2 = "1";
        v.edit3 = typed;
        EXPECT_THROW(filterExpression(2, "Valor", v, kBr), FilterInputError) << typed;
        EXPECT_THROW(filterExpression(6, "Valor", v, kBr), FilterInputError) << typed;
    }
    auto message = [](const char* typed) -> std::string {
        FilterValues v;
        v.edit1 = typed;
        try {
            filterExpression(0, "Total", v, kBr);
        } catch (const FilterInputError& e) {
            return e.what();
        }
        return "(accepted)";
    };
    EXPECT_EQ(message("abc"), "'abc' não é um número válido para filtrar Total.");
    EXPECT_EQ(message(""), "Informe um número para filtrar Total.");
}

TEST(FilterExpression, JoinsOntoTheFilterInForce) {
    EXPECT_EQ(joinFilter("", "(Valor>100)"), "(Valor>100)");
    EXPECT_EQ(joinFilter("(Valor>100)", "(Valor<500)"), "(Valor>100) and (Valor<500)");
}

TEST(FilterCaption, ReadsOperatorsAsPhrases) {
    struct Case {
        const char* expression;
        const char* panel;
    } cases[] = {
        {"(Valor>100) and (Valor<500)",
         "FILTRO: (VALOR é MAIOR QUE 100)  E  (VALOR é MENOR DO QUE500)"},
        {"(Total>100) and (Nome like '%CAIXA%')",
         "FILTRO: (TOTAL é MAIOR QUE 100)  E  (NOME  COMEçA OU TERMINA  '%CAIXA%')"},
        {"(Valor>=100)", "FILTRO: (VALOR é MAIOR OU IGUAL A 100)"},
        {"(Valor<=1)", "FILTRO: (VALOR é MENOR OU IGUAL A 1)"},
        {"(Valor<>1)", "FILTRO: (VALOR é DIFERENTE DE 1)"},
        {"(Valor between 1 and 2)", "FILTRO: (VALOR  ESTá ENTRE  1  E  2)"},
        {"(Nome not like '%A%')", "FILTRO: (NOME  NãO COMçA NEM TERMINA  '%A%')"},
        // Case is ignored for the words; names holding them stay whole.
        {"(Cor = 'X') AND (Grandeza>1) Or (Valor=2)",
         "FILTRO: (COR  é IGUAL A  'X')  E  (GRANDEZA é MAIOR QUE 1)  OU  (VALOR é IGUAL A 2)"},
        // Quoted values are values: no phrase inside them.
        {"(Nome = 'A AND B >= C''D')", "FILTRO: (NOME  é IGUAL A  'A AND B >= C''D')"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(filterPanelCaption(filterCaption(c.expression)), c.panel) << c.expression;
}

TEST(FilterModes, ItemsAndPromptsFollowTheMenus) {
    ASSERT_EQ(filterModes().size(), 17u);
    EXPECT_EQ(filterMode(0).operatorText, "É Igual a...");
    EXPECT_EQ(filterMode(1).operatorText, "É Diferente de ...");
    EXPECT_EQ(filterMode(11).operatorText, "É Igual");
    EXPECT_EQ(filterMode(16).operatorText, "Não contém");
    EXPECT_EQ(filterMode(6).inputs.size(), 2u);
    EXPECT_EQ(filterMode(6).inputs[0], FilterInput::Edit2);
    EXPECT_EQ(filterMode(10).inputs[1], FilterInput::Data2);
    EXPECT_THROW(filterMode(17), std::out_of_range);
}

} // namespace
} // namespace lumeto::detail
