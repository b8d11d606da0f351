#pragma once

#include "platform/json/JsonValue.h"
#include "platform/memtable/MemTable.h"

#include <string>

namespace velmora {

// The one reading of a JSON value into a cell of a typed field, for the view
// and both detail loaders. A number is the number it is (an integer field
// takes a whole one within its range); true and false are 1 and 0 in a number
// field; a string is read with the table's settings, as typed text is; null
// is an empty cell (empty text in a text field); anything else, and a value
// a field cannot hold, is a conversion error naming it. text may point into
// scratch, which must outlive the use of the result.
lumeto::memtable::CellValue fieldValue(const lumeto::memtable::MemTable& table, int field,
                                       const lumeto::json::Scalar& value, std::string& scratch);

} // namespace velmora
