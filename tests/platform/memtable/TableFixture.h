/*
 * Gives the memtable tests a common table of six rows and a way to read a view back as a list of
 * IDs. fillFixture defines the fields, opens the table and posts the rows; ids() then walks the
 * view by row number. Tests spell out expected orders by ID, so a changed row here changes their
 * lists.
 */
#pragma once

#include "platform/memtable/MemTable.h"

#include <optional>
#include <string>
#include <vector>

namespace memtable_test {

using lumeto::memtable::FieldDef;
using lumeto::memtable::FieldType;
using lumeto::memtable::MemTable;

// A small detail-like table; every column has a null somewhere and the text
// columns hold an apostrophe, a '%', an '_' and mixed case.
inline void fillFixture(MemTable& t) {
    // The fields are defined before open(), so fillFixture needs a table that has none yet.
    t.addField({"ID", FieldType::Integer, 0, "", ""});
    t.addField({"Nome", FieldType::String, 30, "", ""});
    t.addField({"Valor", FieldType::Float, 0, "", "##,##0.00"});
    t.addField({"Data", FieldType::Date, 0, "", ""});
    t.addField({"Cor", FieldType::String, 3, "", ""});
    t.open();
    struct Row {
        int id;
        const char* nome;
        const char* valor;
        const char* data;
        const char* cor;
    } rows[] = {
        {1, "CAIXA D'AGUA", "150,5", "01/02/2020", "AZU"},
        {2, "Caixa pequena", "99,99", "15/01/2020", "VER"},
        {3, "TORNEIRA", "500", "01/03/2020", "AZU"},
        {4, "TORNEIRA_X", "100", "31/12/2019", nullptr},
        {5, nullptr, "1000", nullptr, "a_b"},
        {6, "CANO 100%", "-5", "02/02/2020", "VER"},
    };
    // A nullptr leaves its field unset before the post, which is how the nulls arise: Cor in ID 4,
    // Nome and Data in ID 5.
    for (const Row& r : rows) {
        t.append();
        t.fieldByName("ID").setInteger(r.id);
        if (r.nome)
            t.fieldByName("Nome").setAsString(r.nome);
        // Figures and dates go in as text, with a decimal comma and the day first, so the fixture
        // relies on the table's parsing too.
        t.fieldByName("Valor").setAsString(r.valor);
        if (r.data)
            t.fieldByName("Data").setAsString(r.data);
        if (r.cor)
            t.fieldByName("Cor").setAsString(r.cor);
        t.post();
    }
}

// The IDs of the view in its order.
inline std::vector<int> ids(MemTable& t) {
    std::vector<int> out;
    const int id = t.fieldIndex("ID");
    for (int r = 0; r < t.recordCount(); ++r)
        out.push_back(t.integerAt(r, id));
    return out;
}

} // namespace memtable_test
