#pragma once

#include <stdexcept>
#include <string>

namespace lumeto::memtable {

// Every failure of the table; the subclasses let callers tell them apart.
class TableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "Field '%s' not found".
class FieldNotFound : public TableError {
public:
    explicit FieldNotFound(const std::string& name);
};

// A text or value the field cannot take, e.g. "'abc' is not a valid floating point value".
class ConversionError : public TableError {
public:
    using TableError::TableError;
};

// A filter expression that does not parse or does not fit the fields. The
// message names what is wrong and where: "Erro no filtro na posição 12: esperado ')'".
class FilterError : public TableError {
public:
    FilterError(int position, const std::string& what);
    // 1-based character position in the expression.
    int position() const { return position_; }
    const std::string& reason() const { return reason_; }

private:
    int position_;
    std::string reason_;
};

} // namespace lumeto::memtable
