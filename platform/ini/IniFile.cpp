#include "platform/ini/IniFile.h"

#include "platform/format/Text.h"
#include "platform/format/Utf8.h"
#include "platform/fs/FilePaths.h"

#include <ini.h>

#include <algorithm>
#include <cerrno>

namespace lumeto::ini {

namespace {

using ::lumeto::text::lowerAscii;

// Feeds inih one line at a time without the leading blanks, so that an
// indented key is a key and never the continuation of the one above; the
// rest of an overlong line is dropped rather than read as a line of its own.
struct LineReader {
    std::string_view text;
    std::size_t pos = 0;
};

char* readLine(char* buffer, int size, void* stream) {
    auto* r = static_cast<LineReader*>(stream);
    if (r->pos >= r->text.size() || size <= 1)
        return nullptr;
    while (r->pos < r->text.size() && (r->text[r->pos] == ' ' || r->text[r->pos] == '\t'))
        ++r->pos;
    std::size_t end = r->text.find('\n', r->pos);
    if (end == std::string_view::npos)
        end = r->text.size();
    std::size_t length = std::min<std::size_t>(end - r->pos, std::size_t(size) - 1);
    r->text.copy(buffer, length, r->pos);
    buffer[length] = '\0';
    r->pos = end + 1;
    return buffer;
}

std::string unquote(const char* value) {
    std::string_view v(value);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
        v = v.substr(1, v.size() - 2);
    return std::string(v);
}

} // namespace

std::string IniFile::keyOf(std::string_view section, std::string_view key) {
    std::string k = lowerAscii(section);
    k.push_back('\0');
    k += lowerAscii(key);
    return k;
}

void IniFile::parse(std::string_view text) {
    LineReader reader{text};
    auto handler = [](void* user, const char* section, const char* name, const char* value) {
        auto* self = static_cast<IniFile*>(user);
        self->values_.emplace(keyOf(section, name), unquote(value));
        return 1;
    };
    // Malformed lines are skipped, as Windows skips them; the rest still counts.
    ini_parse_stream(readLine, &reader, handler, this);
}

IniFile IniFile::fromText(std::string_view text) {
    IniFile ini;
    ini.parse(text::utf8OrWindows1252(text));
    return ini;
}

IniFile IniFile::fromFile(const std::string& path) {
    const auto refuse = [&](const std::string& why) {
        return IniError("Não foi possível ler o arquivo de configuração '" + fs::shown(path) +
                        "': " + why);
    };
    if (fs::isFolder(path))
        throw refuse("é uma pasta, não um arquivo");
    std::string text;
    if (!fs::readFile(path, text)) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {}; // no such file: every setting keeps its default
        throw refuse(fs::reason(errno));
    }
    return fromText(text);
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view def) const {
    auto it = values_.find(keyOf(section, key));
    return it == values_.end() ? std::string(def) : it->second;
}

bool IniFile::contains(std::string_view section, std::string_view key) const {
    return values_.contains(keyOf(section, key));
}

} // namespace lumeto::ini
