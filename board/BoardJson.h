#pragma once

#include <string>
#include <vector>

namespace lumeto::dashboard {

class Board;
struct Served;

// The board as one JSON object, for scripts: every figure, total and
// percentage label, the six product-line captions and the stamp Label141,
// in board order, each name mapped to {"text": caption, "color": "#rrggbb"};
// then, when there are any, "notices": what the board says about its figures;
// then, when the figures are stored ones shown for want of the service,
// "stale": {"stored": when they were fetched, "calculated": their "Calculado
// em", "reason": why the service could not be reached}.
std::string boardJson(const Board& board, const std::vector<std::string>& notices = {},
                      const Served* stale = nullptr);

} // namespace lumeto::dashboard
