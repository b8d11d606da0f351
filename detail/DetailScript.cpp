#include "detail/DetailScript.h"

#include "detail/DetailGridModel.h"
#include "detail/FilterBox.h"
#include "detail/FilterText.h"
#include "detail/UClique.h"
#include "platform/format/FormatSettings.h"
#include "platform/memtable/MemTable.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>

namespace lumeto::detail {

namespace {

std::string_view takeUntilColon(std::string_view& rest) {
    const std::size_t colon = rest.find(':');
    std::string_view head = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    return head;
}

// The column of that name (case ignored), after the title click on it.
int clickTitle(TfrmLocalizarPedido& window, const std::string& field, QMenu** menu) {
    memtable::MemTable* table = window.attachedTable();
    if (!table)
        throw ScriptError("a janela não tem colunas: nada foi carregado");
    const int column = table->fieldIndex(field);
    if (column < 0)
        throw ScriptError("coluna inexistente: " + field);
    *menu = window.DBGrid1TitleClick(column, false);
    if (!*menu)
        throw ScriptError("a coluna " + table->fieldDef(column).name +
                          " não tem menu de filtro e classificação");
    return column;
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

} // namespace

WhereClause parseWhere(std::string_view text) {
    std::string_view rest = text;
    WhereClause w;
    w.field = std::string(takeUntilColon(rest));
    const std::string_view mode = takeUntilColon(rest);
    const auto m = parseInteger(mode);
    if (w.field.empty() || !m || *m < 0 || *m > 16)
        throw ScriptError("--where espera CAMPO:MODO:VALOR[:VALOR2] com MODO de 0 a 16: " +
                          std::string(text));
    w.mode = *m;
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
        if (flag != "D" && flag != "d")
            throw ScriptError("--sort espera CAMPO ou CAMPO:D: " + std::string(text));
        s.descending = true;
    }
    if (s.field.empty())
        throw ScriptError("--sort espera CAMPO ou CAMPO:D: " + std::string(text));
    return s;
}

void applyWhere(TfrmLocalizarPedido& window, const WhereClause& where) {
    QMenu* menu = nullptr;
    clickTitle(window, where.field, &menu);
    const FilterModeInfo& info = filterMode(where.mode);
    if (menu->objectName() != QLatin1String(menuName(info.menu)))
        throw ScriptError("o modo " + std::to_string(where.mode) + " não está no menu da coluna " +
                          window.filterField().toStdString() + " (" +
                          menu->objectName().toStdString() + ")");
    window.chooseFilterMode(where.mode);

    FilterBox* box = window.filterBox();
    const FormatSettings& fs = window.attachedTable()->formatSettings();
    const std::string* typed[2] = {&where.value1, &where.value2};
    for (std::size_t i = 0; i < info.inputs.size(); ++i) {
        const QString text = QString::fromStdString(*typed[i]);
        QWidget* input = box->input(info.inputs[i]);
        if (auto* edit = qobject_cast<QLineEdit*>(input)) {
            FilterBox::typeInto(edit, text);
        } else {
            const auto day = fs.parseDate(*typed[i]);
            if (!day)
                throw ScriptError("data inválida '" + *typed[i] + "': use a data curta (" +
                                  fs.shortDateFormat + ")");
            box->setDate(info.inputs[i], *day);
        }
    }
    window.Button1Click();
}

void applySort(TfrmLocalizarPedido& window, const SortClause& sort) {
    QMenu* menu = nullptr;
    clickTitle(window, sort.field, &menu);
    if (sort.descending)
        window.sortDescending();
    else
        window.sortAscending();
}

json::Node detailSnapshot(const TfrmLocalizarPedido& window) {
    const DetailGridModel* model = window.dsTodos();
    const memtable::MemTable* table = window.attachedTable();
    json::Node out = json::Node::object();
    out.add("title", window.windowTitle().toStdString());
    json::Node columns = json::Node::array();
    for (int c = 0; c < model->columnCount(); ++c) {
        json::Node col = json::Node::object();
        col.add("name", table->fieldDef(c).name);
        col.add("title", model->headerData(c, Qt::Horizontal).toString().toStdString());
        columns.push(std::move(col));
    }
    out.add("columns", std::move(columns));
    json::Node rows = json::Node::array();
    for (int r = 0; r < model->rowCount(); ++r) {
        json::Node row = json::Node::array();
        for (int c = 0; c < model->columnCount(); ++c)
            row.push(model->cellText(r, c).toStdString());
        rows.push(std::move(row));
    }
    out.add("rows", std::move(rows));
    out.add("total", window.totalText().toStdString());
    out.add("filter", table ? table->filter() : std::string());
    out.add("caption", window.filterCaption().toStdString());
    return out;
}

} // namespace lumeto::detail
