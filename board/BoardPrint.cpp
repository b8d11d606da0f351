/*
 * Copies each board entry's name, text and colour into a snapshot, static labels included, for
 * lookup by name.
 */
#include "board/BoardPrint.h"

#include "board/Board.h"

namespace lumeto::dashboard {

report::BoardSnapshot printSnapshot(const Board& board) {
    report::BoardSnapshot snapshot;
    for (const BoardEntry& e : board.entries())
        snapshot.set(e.name, e.text, reporting::Color{e.color.r, e.color.g, e.color.b});
    return snapshot;
}

} // namespace lumeto::dashboard
