#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace lumeto::ini {

// A read-only INI file, read the way Windows' profile functions read one:
// section and key names ignore (ASCII) letter case, the first occurrence of a
// key wins, leading blanks of a line carry no meaning, and a value wrapped in
// one pair of double quotes loses them. Lines longer than the parser's limit
// (199 characters) are cut there. Comments start a line with ';' or '#', or
// follow a value after a blank and ';'.
// Why a configuration file that is there could not be read, in Portuguese.
class IniError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IniFile {
public:
    IniFile() = default;

    // A missing file reads as an empty one, as Windows' profile functions read
    // it; a folder, or a file that cannot be read, raises IniError naming it.
    static IniFile fromFile(const std::string& path);
    // The bytes of a file as Windows saves it: UTF-8 (with or without a
    // byte-order mark) when they are valid UTF-8, else the Windows code page
    // 1252. Values come back as UTF-8.
    static IniFile fromText(std::string_view text);

    // The value of key in section, or def when either is absent. A key written
    // with an empty value reads as the empty text, not as def.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view def = {}) const;
    bool contains(std::string_view section, std::string_view key) const;

    bool empty() const { return values_.empty(); }

private:
    static std::string keyOf(std::string_view section, std::string_view key);
    void parse(std::string_view text);

    std::map<std::string, std::string> values_;
};

} // namespace lumeto::ini
