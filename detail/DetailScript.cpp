/*
 * Turns typed filter and sort arguments into the same actions the grid's menus offer, and gives
 * out the session's state as JSON. A clause is first parsed from text alone, then applied: its
 * column is looked up in the attached table, checked against the menu for the column's type, and
 * handed to FilterSteps. Text that names no such action ends in ScriptError before the table is
 * changed. The snapshot comes in two forms, a node tree and a streamed text, which share the
 * builders for the members before and after the rows.
 */
#include "detail/DetailScript.h"

#include "detail/DetailSession.h"
#include "detail/FilterText.h"
#include "platform/format/FormatSettings.h"
#include "platform/json/JsonWriter.h"
#include "platform/memtable/MemTable.h"
#include "platform/memtable/TextCase.h"

#include <ostream>

namespace lumeto::detail {

namespace {

// Returns the text before the first colon and moves rest past it. Without a colon the whole text
// is returned and rest becomes empty, so a further call yields an empty piece instead of failing.
std::string_view takeUntilColon(std::string_view& rest) {
    const std::size_t colon = rest.find(':');
    std::string_view head = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    return head;
}

const char* menuName(FilterMenu menu) {
    switch (menu) {
    case FilterMenu::Numero:
        return "MenuNumero";
    case FilterMenu::Data:
        return "MenuData";
    case FilterMenu::String:
        return "MenuString";
    }
    return "";
}

// Holds pointers, not copies, and is used up within one applyWhere or applySort call.
struct Column {
    memtable::MemTable* table;
    const memtable::FieldDef* def;
    FilterMenu menu;
};

// The column of that name (case ignored) and the menu its title opens.
Column column(DetailSession& session, const std::string& field) {
    memtable::MemTable* table = session.table();
    if (!table)
        throw ScriptError("a janela não tem colunas: nada foi carregado");
    const int index = table->fieldIndex(field);
    if (index < 0)
        throw ScriptError("coluna inexistente: " + field);
    const memtable::FieldDef& def = table->fieldDef(index);
    // The field's type decides the menu; a type that has none can be neither filtered nor sorted
    // here, since both paths pass through this lookup.
    const auto menu = filterMenuFor(def.type);
    if (!menu)
        throw ScriptError("a coluna " + def.name + " não tem menu de filtro e classificação");
    return {table, &def, *menu};
}

} // namespace

WhereClause parseWhere(std::string_view text) {
    std::string_view rest = text;
    WhereClause w;
    w.field = std::string(takeUntilColon(rest));
    const std::string_view mode = takeUntilColon(rest);
    const auto m = parseInteger(mode);
    // The range is checked before filterMode is asked about the number. A missing value is not
    // refused at this point: it stays an empty string.
    if (w.field.empty() || !m || *m < 0 || *m > 16)
        throw ScriptError("--where espera CAMPO:MODO:VALOR[:VALOR2] com MODO de 0 a 16: " +
                          std::string(text));
    w.mode = *m;
    // Only a mode with two inputs splits the remainder: "10:20" gives value1 "10" and value2 "20".
    // With one input the remainder is kept whole, so "12:30" stays a single value1.
    if (filterMode(w.mode).inputs.size() == 2) {
        w.value1 = std::string(takeUntilColon(rest));
        w.value2 = std::string(rest);
    } else {
        w.value1 = std::string(rest);
    }
    return w;
}

SortClause parseSort(std::string_view text) {
    SortClause s;
    const std::size_t colon = text.find(':');
    s.field = std::string(text.substr(0, colon));
    if (colon != std::string_view::npos) {
        const std::string_view flag = text.substr(colon + 1);
        // Whatever follows the first colon must be exactly the flag, so "VALOR:" and "VALOR:D:x"
        // are both refused.
        if (flag != "D" && flag != "d")
            throw ScriptError("--sort espera CAMPO ou CAMPO:D: " + std::string(text));
        s.descending = true;
    }
    if (s.field.empty())
        throw ScriptError("--sort espera CAMPO ou CAMPO:D: " + std::string(text));
    return s;
}

// Must run after a load has attached a table, as column() throws without one. Nothing reaches the
// session until the mode and each date have been checked, so a ScriptError leaves the current
// filter as it was.
void applyWhere(DetailSession& session, const WhereClause& where) {
    const Column col = column(session, where.field);
    const FilterModeInfo& info = filterMode(where.mode);
    // Modes are numbered across all the menus, so a number within range can still belong to
    // another type of column.
    if (info.menu != col.menu)
        throw ScriptError("o modo " + std::to_string(where.mode) + " não está no menu da coluna " +
                          col.def->name + " (" + menuName(col.menu) + ")");

    const FormatSettings& fs = col.table->formatSettings();
    FilterValues values;
    const std::string* typed[2] = {&where.value1, &where.value2};
    // The position in inputs picks the typed value and the input's kind picks the member that
    // receives it. For a mode whose inputs are Edit2 and Edit3, value1 goes to edit2 and value2 to
    // edit3; members the mode does not use keep their defaults.
    for (std::size_t i = 0; i < info.inputs.size(); ++i) {
        switch (info.inputs[i]) {
        case FilterInput::Edit1:
            values.edit1 = memtable::upperCase(*typed[i]);
            break;
        case FilterInput::Edit2:
            values.edit2 = memtable::upperCase(*typed[i]);
            break;
        case FilterInput::Edit3:
            values.edit3 = memtable::upperCase(*typed[i]);
            break;
        case FilterInput::Data1:
        case FilterInput::Data2: {
            const auto day = fs.parseDate(*typed[i]);
            if (!day)
                throw ScriptError("data inválida '" + *typed[i] + "': use a data curta (" +
                                  fs.shortDateFormat + ")");
            (info.inputs[i] == FilterInput::Data1 ? values.data1 : values.data2) = *day;
            break;
        }
        }
    }
    // Passes the table's own spelling of the column name, not the case the user typed.
    session.steps().apply(*col.table, where.mode, col.def->name, values);
}

void applySort(DetailSession& session, const SortClause& sort) {
    const Column col = column(session, sort.field);
    FilterSteps::sort(*col.table, col.def->name, sort.descending);
}

namespace {

// The members before "rows", as one object: the snapshot's head.
json::Node snapshotHead(const DetailSession& session, std::string_view title) {
    const memtable::MemTable* table = session.table();
    json::Node out = json::Node::object();
    out.add("title", std::string(title));
    json::Node columns = json::Node::array();
    // With no table attached the columns list is written empty, not left out.
    const int fields = table ? table->fieldCount() : 0;
    for (int c = 0; c < fields; ++c) {
        const auto& def = table->fieldDef(c);
        json::Node col = json::Node::object();
        col.add("name", def.name);
        col.add("title", def.displayLabel.empty() ? def.name : def.displayLabel);
        columns.push(std::move(col));
    }
    out.add("columns", std::move(columns));
    return out;
}

// The members after "rows".
json::Node snapshotTail(const DetailSession& session) {
    const memtable::MemTable* table = session.table();
    json::Node out = json::Node::object();
    out.add("total", session.total());
    // The counts and the filtered total the window's panel shows beside the total.
    out.add("count", table ? table->recordCount() : 0);
    out.add("periodCount", table ? table->totalRowCount() : 0);
    out.add("rowsText", session.rowsText());
    // The member is present only while a filter is on, so a reader must allow for its absence.
    if (session.filtered())
        out.add("filteredTotal", session.filteredTotal());
    out.add("filter", table ? table->filter() : std::string());
    out.add("caption", session.steps().panelCaption());
    return out;
}

} // namespace

// Members go in as head, rows, tail. writeDetailSnapshot writes the same order by hand, so a
// change to how rows are shaped here has to be made there too.
json::Node detailSnapshot(const DetailSession& session, std::string_view title) {
    const memtable::MemTable* table = session.table();
    json::Node out = snapshotHead(session, title);
    const int fields = table ? table->fieldCount() : 0;
    json::Node rows = json::Node::array();
    const int count = table ? table->recordCount() : 0;
    for (int r = 0; r < count; ++r) {
        json::Node row = json::Node::array();
        for (int c = 0; c < fields; ++c)
            row.push(table->displayTextAt(r, c));
        rows.push(std::move(row));
    }
    out.add("rows", std::move(rows));
    json::Node tail = snapshotTail(session);
    // The values are moved out one by one, which leaves tail as a shell that is not used again.
    for (json::Node::Member& m : tail.members())
        out.add(m.name, std::move(m.value));
    return out;
}

// Splices three pieces of text into one object: the head without its closing brace, the rows
// written cell by cell, and the tail without its opening brace. A failed write can leave part of
// the document in out.
bool writeDetailSnapshot(const DetailSession& session, std::string_view title, std::ostream& out) {
    constexpr std::size_t kFlushAt = 1 << 20;
    const memtable::MemTable* table = session.table();
    std::string buffer = snapshotHead(session, title).toJson(json::Style::Utf8);
    buffer.pop_back(); // the head's closing brace: the rows follow
    buffer += ",\"rows\":[";
    const int fields = table ? table->fieldCount() : 0;
    const int count = table ? table->recordCount() : 0;
    for (int r = 0; r < count; ++r) {
        if (r > 0)
            buffer += ',';
        buffer += '[';
        for (int c = 0; c < fields; ++c) {
            if (c > 0)
                buffer += ',';
            json::appendString(buffer, table->displayTextAt(r, c), json::Style::Utf8);
        }
        buffer += ']';
        // Checked once per row, so the buffer may pass 1 MiB by up to one row before it is written
        // and emptied.
        if (buffer.size() >= kFlushAt) {
            if (!out.write(buffer.data(), static_cast<std::streamsize>(buffer.size())))
                return false;
            buffer.clear();
        }
    }
    buffer += ']';
    const std::string tail = snapshotTail(session).toJson(json::Style::Utf8);
    buffer += ',';
    buffer.append(tail, 1); // the tail's members, its closing brace the snapshot's
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    return static_cast<bool>(out);
}

} // namespace lumeto::detail
