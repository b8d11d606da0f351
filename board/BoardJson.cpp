/*
 * Turns a filled board into the JSON text that scripts read. The entries are walked once in board
 * order, leaving out those defined as Static; an entry with no definition stays in. Notices and
 * the stored-records details follow the labels, and each of these two keys is absent, not empty,
 * when there is nothing to tell.
 */
#include "board/BoardJson.h"

#include "board/Board.h"
#include "board/BoardData.h"
#include "platform/json/JsonNode.h"

namespace lumeto::dashboard {

namespace {

// Writes each channel as two digits, high four bits first: {255, 128, 0} gives "#ff8000".
std::string hexColor(resources::Rgb c) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out = "#";
    for (std::uint8_t v : {c.r, c.g, c.b}) {
        out += kDigits[v >> 4];
        out += kDigits[v & 15];
    }
    return out;
}

} // namespace

std::string boardJson(const Board& board, const std::vector<std::string>& notices,
                      const Served* stale) {
    json::Node out = json::Node::object();
    for (const BoardEntry& e : board.entries()) {
        if (e.def && e.def->kind == resources::LabelKind::Static)
            continue;
        json::Node n = json::Node::object();
        n.add("text", e.text);
        n.add("color", hexColor(e.color));
        out.add(e.name, std::move(n));
    }
    if (!notices.empty()) {
        json::Node list = json::Node::array();
        for (const std::string& n : notices)
            list.push(n);
        out.add("notices", std::move(list));
    }
    if (stale) {
        json::Node n = json::Node::object();
        n.add("stored", stale->fetched);
        n.add("calculated", stale->calculated);
        n.add("reason", stale->reason);
        out.add("stale", std::move(n));
    }
    return out.toJson(json::Style::Utf8);
}

} // namespace lumeto::dashboard
