/*
 * Checks the time stamps and the JSON text that controllers, requests and models produce,
 * comparing exact text so that member order, escaping and name conversion are pinned together. A
 * local object fixes the clock while a test runs, since the stamp is part of the output. The
 * separators come from the current format settings, which are shared between tests and have to be
 * put back.
 */
#include "platform/format/FormatSettings.h"
#include "velmora/Velmora.Model.Controller.h"
#include "velmora/Velmora.Request.h"

#include <gtest/gtest.h>

namespace {

// The F and f prefixes are there to be stripped: FNome is written as nome and fPreco as preco.
// VisitFields names the fields in the order the JSON is expected to have.
class TProduto : public velmora::TModel {
public:
    std::string FNome = "Café";
    std::int64_t FEstoque = 5;
    double fPreco = 2.5;
    bool FAtivo = true;
    void VisitFields(velmora::FieldVisitor& v) override {
        v.field("FNome", FNome);
        v.field("FEstoque", FEstoque);
        v.field("fPreco", fPreco);
        v.field("FAtivo", FAtivo);
    }
};

struct Clock {
    Clock() {
        lumeto::DateParts p;
        p.year = 2018;
        p.month = 10;
        p.day = 1;
        p.hour = 14;
        p.minute = 5;
        p.second = 9;
        lumeto::Clock::fix(p);
    }
    // Runs even when an assertion fails, so neither the fixed time nor a case's separators reach
    // the next test.
    ~Clock() {
        lumeto::Clock::fix(std::nullopt);
        lumeto::FormatSettings::setCurrent(lumeto::FormatSettings::fromLocaleName("pt_BR"));
    }
};

TEST(Model, ControllerTimeStampUsesTheUserSeparators) {
    Clock clock;
    struct {
        const char* locale;
        char dateSep, timeSep;
        const char* stamp;
    } cases[] = {
        {"en_US", '/', ':', "10/01/2018 14:05:09"},
        {"de_DE", '.', ':', "10.01.2018 14:05:09"},
        {"pt_BR", '/', ':', "10/01/2018 14:05:09"}, // always month first
        {"fr_FR", '-', '.', "10-01-2018 14.05.09"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        auto fs = lumeto::FormatSettings::fromLocaleName(c.locale);
        fs.dateSeparator = c.dateSep;
        fs.timeSeparator = c.timeSep;
        lumeto::FormatSettings::setCurrent(fs);
        EXPECT_EQ(velmora::TController().TimeStamp, c.stamp);
    }
}

TEST(Model, ObjectToJsonNameRuleAndOrder) {
    Clock clock;
    velmora::TController plain;
    EXPECT_EQ(plain.DataType, "model");
    EXPECT_EQ(velmora::TController("Velmora.Clientes.Controller").DataType, "clientes");
    // A name without dots has no middle part to take, so the type is empty.
    EXPECT_EQ(velmora::TController("Single").DataType, "");
    EXPECT_EQ(plain.ToJsonString(),
              R"({"success":true,"code":200,"message":"","timeStamp":"10\/01\/2018 14:05:09",)"
              R"("count":0,"offset":0,"limit":0,"dataType":"model","data":[]})");
    plain.Data.push_back(std::make_unique<TProduto>());
    plain.Data.push_back(std::make_unique<velmora::TModel>());
    // The closing quote in the search text makes it skip the earlier dataType member.
    EXPECT_EQ(plain.ToJsonString().substr(plain.ToJsonString().find("\"data\"")),
              R"("data":[{"nome":"Caf\u00E9","estoque":5,"preco":2.5,"ativo":true},{}]})");

    velmora::TRequest req;
    EXPECT_EQ(req.ToJsonString(), R"({"message":"","data":[]})");
    EXPECT_EQ(TProduto().ToJsonString(),
              R"({"nome":"Caf\u00E9","estoque":5,"preco":2.5,"ativo":true})");
    EXPECT_EQ(velmora::jsonName("FDataType"), "dataType");
    EXPECT_EQ(velmora::jsonName("fTimeStamp"), "timeStamp");
    EXPECT_EQ(velmora::jsonName("Nome"), "nome");
}

} // namespace
