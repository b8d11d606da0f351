#pragma once

#include "board/BoardSnapshot.h"

namespace lumeto::dashboard {

class Board;

// The board as the print reads it: every label's text and colour by name.
report::BoardSnapshot printSnapshot(const Board& board);

} // namespace lumeto::dashboard
