/*
 * Gathers the board's labels into one JSON text, keyed by label name, each with its text and font
 * colour. The layout lists the names and the form supplies the labels; static ones and names the
 * form has no label for are left out.
 */
#include "dashboard/BoardJson.h"

#include "dashboard/TLabel.h"
#include "dashboard/UPrincipal.h"
#include "platform/json/JsonNode.h"
#include "resources/BoardLayout.h"

namespace lumeto::dashboard {

namespace {

json::Node labelNode(const TLabel& label) {
    json::Node n = json::Node::object();
    n.add("text", label.Caption().toStdString());
    // HexRgb drops the alpha, so pure red becomes "#ff0000".
    n.add("color", label.fontColor().name(QColor::HexRgb).toLower().toStdString());
    return n;
}

} // namespace

std::string boardJson(const TFormPrincipal& form) {
    json::Node out = json::Node::object();
    for (const auto& def : resources::boardLabels()) {
        if (def.kind == resources::LabelKind::Static)
            continue;
        if (const TLabel* l = form.boardLabel(def.name))
            out.add(def.name, labelNode(*l));
    }
    out.add("Label141", labelNode(*form.Label141));
    return out.toJson(json::Style::Utf8);
}

} // namespace lumeto::dashboard
