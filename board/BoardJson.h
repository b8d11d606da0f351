#pragma once

#include <string>
#include <vector>

namespace lumeto::dashboard {

class Board;

// The board as one JSON object, for scripts: every figure, total and
// percentage label, the six product-line captions and the stamp Label141,
// in board order, each name mapped to {"text": caption, "color": "#rrggbb"};
// then, when there are any, "notices": what the board says about its figures.
std::string boardJson(const Board& board, const std::vector<std::string>& notices = {});

} // namespace lumeto::dashboard
