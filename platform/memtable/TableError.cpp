/*
 * Builds the message texts of the table's errors; a filter error also keeps its position and bare
 * reason for callers.
 */
#include "platform/memtable/TableError.h"

namespace lumeto::memtable {

FieldNotFound::FieldNotFound(const std::string& name)
    : TableError("Field '" + name + "' not found") {}

FilterError::FilterError(int position, const std::string& what)
    : TableError("Erro no filtro na posição " + std::to_string(position) + ": " + what),
      position_(position), reason_(what) {}

} // namespace lumeto::memtable
