/*
 * Pulls lines through the reader callback into one stack buffer, cuts each in place with
 * terminators, and passes name and value to the handler under the section last read. The handler's
 * pointers lead into that buffer and the section string, so it must copy what it keeps.
 */
#include "platform/ini/win32/ini.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr int kMaxLine = 200;

char* rstrip(char* s) {
    char* p = s + std::strlen(s);
    while (p > s && std::isspace(static_cast<unsigned char>(*--p)))
        *p = '\0';
    return s;
}

char* lskip(const char* s) {
    while (*s && std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    return const_cast<char*>(s);
}

// The first of chars, or a ';' after a blank, or the end.
char* findCharsOrComment(const char* s, const char* chars) {
    // Starts false, so a ';' at the very start of s is text: "k=;x" gives ";x".
    bool wasSpace = false;
    while (*s && (!chars || !std::strchr(chars, *s)) && !(wasSpace && *s == ';')) {
        wasSpace = std::isspace(static_cast<unsigned char>(*s)) != 0;
        ++s;
    }
    return const_cast<char*>(s);
}

} // namespace

extern "C" int ini_parse_stream(ini_reader reader, void* stream, ini_handler handler, void* user) {
    char line[kMaxLine];
    std::string section;
    int lineno = 0;
    int error = 0;
    while (reader(line, kMaxLine, stream) != nullptr) {
        ++lineno;
        char* start = line;
        // The tests stop at the first mismatch, so a shorter line is not read past its terminator.
        if (lineno == 1 && static_cast<unsigned char>(start[0]) == 0xEF &&
            static_cast<unsigned char>(start[1]) == 0xBB &&
            static_cast<unsigned char>(start[2]) == 0xBF)
            start += 3;
        start = lskip(rstrip(start));
        if (*start == ';' || *start == '#' || *start == '\0')
            continue;
        if (*start == '[') {
            char* end = findCharsOrComment(start + 1, "]");
            if (*end == ']') {
                *end = '\0';
                // Copied out, since the next line overwrites the buffer.
                section = start + 1;
            } else if (!error) {
                error = lineno;
            }
            continue;
        }
        char* end = findCharsOrComment(start, "=:");
        if (*end == '=' || *end == ':') {
            *end = '\0';
            char* name = rstrip(start);
            char* value = end + 1;
            // Searched before the leading blanks go: in "k= ;note" the blank makes ';' a comment,
            // leaving an empty value.
            end = findCharsOrComment(value, nullptr);
            if (*end == ';')
                *end = '\0';
            value = lskip(value);
            rstrip(value);
            if (!handler(user, section.c_str(), name, value) && !error)
                error = lineno;
        } else if (!error) {
            error = lineno;
        }
    }
    // 0, or the number of the first line that failed; later lines were still read.
    return error;
}
