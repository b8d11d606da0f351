// The one call of inih that IniFile makes, for Windows, where inih is not
// cross-built: IniStream.cpp reads lines by the same rules as Debian's inih
// (";" and "#" comments, ";" after a blank ends a value, "=" or ":" between
// name and value, lines cut at 199 characters, malformed lines skipped).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

typedef int (*ini_handler)(void* user, const char* section, const char* name, const char* value);
typedef char* (*ini_reader)(char* str, int num, void* stream);

int ini_parse_stream(ini_reader reader, void* stream, ini_handler handler, void* user);

#ifdef __cplusplus
}
#endif
