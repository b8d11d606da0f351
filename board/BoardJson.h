#pragma once

#include <string>

namespace lumeto::dashboard {

class Board;

// The board as one JSON object, for scripts: every figure, total and
// percentage label, the six product-line captions and the stamp Label141,
// in board order, each name mapped to {"text": caption, "color": "#rrggbb"}.
std::string boardJson(const Board& board);

} // namespace lumeto::dashboard
