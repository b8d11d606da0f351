/*
 * Exercises the in-memory table from declared fields to posted rows: the table is opened, rows are
 * written through append() or edit(), and post() keeps them or cancel() drops them. Text goes
 * through the locale settings both ways, and a value that does not convert raises an error without
 * ending the row being written. Record numbers count from 1, while the row indexes of the "At"
 * calls and of observers count from 0. Observers are told of changes to the view, and one reset
 * stands for whatever happened while controls were disabled.
 */
#include "TableFixture.h"

#include <gtest/gtest.h>

using namespace memtable_test;
using lumeto::FormatSettings;
using lumeto::memtable::ConversionError;
using lumeto::memtable::FieldNotFound;
using lumeto::memtable::TableError;
using lumeto::memtable::TableObserver;

namespace {

// Valor has a label and a display format and Geral has neither, so tests can compare formatted and
// plain output; Sigla is limited to 3 characters. open() comes last because a closed table refuses
// append().
void typedTable(MemTable& t) {
    t.addField({"Inteiro", FieldType::Integer, 0, "", ""});
    t.addField({"Valor", FieldType::Float, 0, "Preço", "#,###,##0.00"});
    t.addField({"Geral", FieldType::Float, 0, "", ""});
    t.addField({"Sigla", FieldType::String, 3, "", ""});
    t.addField({"Nome", FieldType::WideString, 0, "", ""});
    t.addField({"Data", FieldType::Date, 0, "", ""});
    t.addField({"Hora", FieldType::Time, 0, "", ""});
    t.addField({"DataHora", FieldType::DateTime, 0, "", ""});
    t.open();
}

TEST(MemTable, FieldsAreFoundIgnoringCase) {
    MemTable t;
    typedTable(t);
    // Compares addresses: both spellings must give the same field object, not just equal ones.
    EXPECT_EQ(&t.fieldByName("VALOR"), &t.fieldByName("valor"));
    EXPECT_EQ(t.fieldByName("datahora").name(), "DataHora");
    EXPECT_EQ(t.fieldByName("Valor").displayLabel(), "Preço");
    EXPECT_EQ(t.fieldByName("Geral").displayLabel(), "Geral");
    // findField() returns null for an unknown name, where fieldByName() throws.
    EXPECT_EQ(t.findField("Preco"), nullptr);
    try {
        t.fieldByName("Preco");
        FAIL();
    } catch (const FieldNotFound& e) {
        EXPECT_STREQ(e.what(), "Field 'Preco' not found");
    }
}

TEST(MemTable, TheTextSetterConvertsWithTheLocaleAndDisplayTextFormats) {
    MemTable t;
    typedTable(t);
    struct Case {
        const char* field;
        const char* text;
        const char* asString;
        const char* display;
    } cases[] = {
        {"Inteiro", "42", "42", "42"},
        {"Valor", "1234567,891", "1234567,891", "1.234.567,89"},
        {"Valor", "0,5", "0,5", "0,50"},
        {"Geral", "-0,125", "-0,125", "-0,125"},
        {"Sigla", "ABCD", "ABC", "ABC"}, // cut to the size
        {"Sigla", "ÁÉÍÓ", "ÁÉÍ", "ÁÉÍ"}, // characters, not bytes
        {"Nome", "CAIXA D'AGUA", "CAIXA D'AGUA", "CAIXA D'AGUA"},
        {"Data", "01/10/2018", "01/10/2018", "01/10/2018"},
        {"Hora", "14:05", "14:05:00", "14:05:00"},
        {"DataHora", "01/10/2018 14:05:09", "01/10/2018 14:05:09", "01/10/2018 14:05:09"},
        {"Valor", "", "", ""}, // blank clears a number
    };
    // Each case gets a row of its own. asString() keeps the full value and the display text
    // applies the field's format: 1234567,891 stays whole in one and becomes 1.234.567,89 in the
    // other.
    for (const auto& c : cases) {
        t.append();
        t.fieldByName(c.field).setAsString(c.text);
        t.post();
        EXPECT_EQ(t.fieldByName(c.field).asString(), c.asString) << c.field << " " << c.text;
        // displayTextAt() takes an index from 0, so the row just posted is at the count less one.
        const int last = t.recordCount() - 1;
        EXPECT_EQ(t.displayTextAt(last, t.fieldIndex(c.field)), c.display) << c.field;
    }
    // Relies on the blank Valor being the last case, since its row is still the current one. A
    // null number reads as 0, so only isNull() tells it from a stored zero.
    EXPECT_TRUE(t.fieldByName("Valor").isNull());
    EXPECT_EQ(t.fieldByName("Valor").asFloat(), 0);
}

TEST(MemTable, TextThatDoesNotConvertFailsWithThePlatformMessage) {
    MemTable t;
    typedTable(t);
    struct Case {
        const char* field;
        const char* text;
        const char* message;
    } cases[] = {
        {"Valor", "1234.56", "'1234.56' is not a valid floating point value"},
        {"Valor", "abc", "'abc' is not a valid floating point value"},
        {"Inteiro", "12,5", "'12,5' is not a valid integer value"},
        {"Data", "2019-03-15", "'2019-03-15' is not a valid date"},
        {"Hora", "25:00", "'25:00' is not a valid time"},
        {"DataHora", "31/02/2019 10:00", "'31/02/2019 10:00' is not a valid date and time"},
    };
    // One pending row serves all the cases: a failed conversion leaves the field null and the row
    // still open for the next attempt.
    t.append();
    for (const auto& c : cases) {
        try {
            t.fieldByName(c.field).setAsString(c.text);
            ADD_FAILURE() << c.text;
        } catch (const ConversionError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_TRUE(t.fieldByName(c.field).isNull()) << c.field;
    }
    // Typed setters refuse what would change the value.
    EXPECT_THROW(t.setFloat(t.fieldIndex("Inteiro"), 1.5), ConversionError);
    EXPECT_THROW(t.setDate(t.fieldIndex("Valor"), 10), ConversionError);
}

TEST(MemTable, FollowsTheTableSettingsWhenGiven) {
    MemTable t;
    typedTable(t);
    // Set before any text is given, because the setters read with these settings: the default ones
    // refuse a point as decimal separator, and here 3/15/2019 has the month first.
    t.setFormatSettings(FormatSettings::fromLocaleName("en_US"));
    t.append();
    t.fieldByName("Valor").setAsString("1234.5");
    t.fieldByName("Data").setAsString("3/15/2019");
    t.post();
    EXPECT_EQ(t.fieldByName("Valor").displayText(), "1,234.50");
    EXPECT_EQ(t.fieldByName("Data").asString(), "3/15/2019");
}

TEST(MemTable, AppendEditPostAndCancel) {
    MemTable t;
    fillFixture(t);
    // The loader reads the last posted row back: it is the current one.
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 6);
    EXPECT_DOUBLE_EQ(t.fieldByName("Valor").asFloat(), -5);

    t.append();
    t.fieldByName("ID").setInteger(7);
    EXPECT_EQ(t.state(), MemTable::State::Insert);
    EXPECT_EQ(t.recordCount(), 6); // not in the view before it is posted
    // Cancelling an insert drops the new row and returns to the one that was current before
    // append(), ID 6.
    t.cancel();
    EXPECT_EQ(t.totalRowCount(), 6);
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 6);

    t.first();
    t.edit();
    t.fieldByName("Valor").setFloat(1);
    // Cancelling an edit brings back the posted value, 150.5, in place of the 1 just written.
    t.cancel();
    EXPECT_DOUBLE_EQ(t.fieldByName("Valor").asFloat(), 150.5);
    t.edit();
    t.fieldByName("Nome").clear();
    t.next(); // moving posts the edit, as bound controls expect
    EXPECT_EQ(t.state(), MemTable::State::Browse);
    EXPECT_EQ(t.recNo(), 2);
    t.first();
    EXPECT_TRUE(t.fieldByName("Nome").isNull());

    // The table is in Browse after the move, and writing to a field needs append() or edit()
    // first.
    EXPECT_THROW(t.fieldByName("ID").setInteger(1), TableError);
    // Removes the rows but keeps the field definitions, and the empty table is at its beginning
    // and its end at once.
    t.emptyDataSet();
    EXPECT_EQ(t.recordCount(), 0);
    EXPECT_EQ(t.fieldCount(), 5);
    EXPECT_TRUE(t.eof() && t.bof());
}

TEST(MemTable, AFailedRowStaysUnpostedAndThePostedRowsStay) {
    MemTable t;
    fillFixture(t);
    t.append();
    t.fieldByName("ID").setInteger(7);
    // The point is not the decimal separator here, so the text is refused. The row stays in Insert
    // with its ID set, and it is for the caller to cancel it.
    EXPECT_THROW(t.fieldByName("Valor").setAsString("1.5"), ConversionError);
    EXPECT_EQ(t.state(), MemTable::State::Insert);
    t.cancel();
    t.first();
    EXPECT_EQ(ids(t), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST(MemTable, NavigationAndRecordNumbers) {
    MemTable t;
    fillFixture(t);
    t.first();
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    int visited = 0;
    // eof() turns true only when next() is called on the last row, not on arriving there, so the
    // loop visits all six rows.
    for (; !t.eof(); t.next())
        EXPECT_EQ(t.recNo(), ++visited);
    EXPECT_EQ(visited, 6);
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 6); // Eof stays on the last row
    // The position was still 6 after the loop, so one step back gives 5.
    t.prior();
    EXPECT_EQ(t.recNo(), 5);
    // A record number past the end is brought back to the last row, 6, instead of throwing.
    t.setRecNo(99);
    EXPECT_EQ(t.recNo(), 6);
    t.last();
    EXPECT_TRUE(t.eof());
    // Unlike setRecNo(), an index is not adjusted: six rows have indexes 0 to 5, so 6 throws.
    EXPECT_THROW(t.asStringAt(6, 0), std::out_of_range);

    MemTable closed;
    closed.addField({"A", FieldType::Integer, 0, "", ""});
    EXPECT_THROW(closed.append(), TableError);
    EXPECT_THROW(closed.first(), TableError);
    // Reading a field of a closed table gives 0, though moving or appending there throws.
    EXPECT_EQ(closed.fieldByName("A").asInteger(), 0);
}

// Writes each notification down as text, so that one comparison checks the kind, the order and the
// rows together.
struct Recorder : TableObserver {
    std::vector<std::string> events;
    void beginReset() override { events.push_back("beginReset"); }
    void endReset() override { events.push_back("endReset"); }
    void beginAppendRows(int first, int last) override {
        events.push_back("beginAppend " + std::to_string(first) + "-" + std::to_string(last));
    }
    void endAppendRows() override { events.push_back("endAppend"); }
    void rowChanged(int row) override { events.push_back("changed " + std::to_string(row)); }
};

TEST(MemTable, ObserversFollowChangesAndSuspensionNests) {
    MemTable t;
    fillFixture(t);
    Recorder rec;
    t.addObserver(&rec);

    // The fixture has six rows, so the new one is reported at index 6, as first and last alike.
    // setRecNo(2) selects index 1, hence "changed 1". The setters add no events of their own, and
    // a new sort order is reported as a reset.
    t.append();
    t.setInteger(0, 7);
    t.post();
    t.setRecNo(2);
    t.edit();
    t.setFloat(2, 3);
    t.post();
    t.setIndexFieldNames("Valor");
    EXPECT_EQ(rec.events, (std::vector<std::string>{"beginAppend 6-6", "endAppend", "changed 1",
                                                    "beginReset", "endReset"}));

    rec.events.clear();
    // Calls to disableControls() are counted: the first enableControls() stays silent, and the
    // second sends a single reset for the emptying and the three new rows.
    t.disableControls();
    t.disableControls();
    t.emptyDataSet();
    for (int i = 0; i < 3; ++i) {
        t.append();
        t.setInteger(0, i);
        t.post();
    }
    t.enableControls();
    EXPECT_TRUE(rec.events.empty());
    EXPECT_TRUE(t.controlsDisabled());
    t.enableControls();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"beginReset", "endReset"}));
    EXPECT_FALSE(t.controlsDisabled());

    rec.events.clear();
    // Once removed, the recorder hears nothing of the filter being switched on.
    t.removeObserver(&rec);
    t.setFilter("ID > 0");
    t.setFiltered(true);
    EXPECT_TRUE(rec.events.empty());
}

} // namespace
