/*
 * Pins down how IniFile reads settings, from text in memory or from a file, by asking for values
 * back through readString and contains. The rules are lenient: odd lines are skipped, absent keys
 * give the caller's default and a missing file counts as empty, while a folder or an unreadable
 * file raises IniError. Text may arrive as UTF-8, UTF-16 or Windows-1252, and values come out as
 * UTF-8. Files written to the temporary folder carry the process id, so that parallel runs do not
 * collide.
 */
#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using lumeto::ini::IniFile;

namespace {

// URLBase appears twice, the second time in lower case, and the first value must win. The section
// [GENERAL] at the end continues [General] instead of replacing it.
const char* kSample = "; KRV settings\r\n"
                      "[General]\r\n"
                      "URLBase=https://velmora.example:9443/api\r\n"
                      "StoreDefault = Varençal \r\n"
                      "Empty=\r\n"
                      "urlbase=http://second.example\r\n"
                      "  Indented=yes\r\n"
                      "Quoted=\"a b\"\r\n"
                      "Comment=value ; note\r\n"
                      "# another comment\r\n"
                      "not a key line\r\n"
                      "[lumeto_win]\r\n"
                      "User=operador\r\n"
                      "[GENERAL]\r\n"
                      "Extra=1\r\n";

} // namespace

// Text as UTF-16 with its byte-order mark.
std::string utf16(const std::u16string& text, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Goes by UTF-16 code units, so a character beyond U+FFFF passes through as its surrogate
    // pair. U+00C7 becomes C7 00 in little endian and 00 C7 in big endian.
    for (const char16_t u : text) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

TEST(IniFile, AFolderOrAnUnreadableFileIsRefusedInPortuguese) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("ini_dir_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // A try block rather than EXPECT_THROW, because the wording of the message is checked too.
    try {
        IniFile::fromFile(dir.string());
        // Not fatal, so the test still reaches remove_all and leaves no folder behind.
        ADD_FAILURE() << "a folder read as a file";
    } catch (const lumeto::ini::IniError& e) {
        EXPECT_EQ(std::string(e.what()), "Não foi possível ler o arquivo de configuração '" +
                                             dir.string() + "': é uma pasta, não um arquivo");
    }
#ifndef _WIN32
    const auto locked = dir / "KRV.ini";
    // The temporary stream closes at the end of this statement, so the text is written before the
    // permissions go.
    std::ofstream(locked) << "[General]\n";
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    if (::geteuid() != 0) { // root reads it anyway
        EXPECT_THROW(IniFile::fromFile(locked.string()), lumeto::ini::IniError);
    }
#endif
    std::filesystem::remove_all(dir);
}

TEST(IniFile, ReadsTheWayWindowsProfileFunctionsDo) {
    const IniFile ini = IniFile::fromText(kSample);
    struct Case {
        const char* why;
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"plain key", "General", "URLBase", "https://velmora.example:9443/api"},
        {"section and key ignore case", "GENERAL", "urlBASE", "https://velmora.example:9443/api"},
        {"blanks around name and value are trimmed, UTF-8 kept", "General", "StoreDefault",
         "Varençal"},
        {"an empty value is not the default", "General", "Empty", ""},
        {"an indented key is a key", "General", "Indented", "yes"},
        {"one pair of quotes is dropped", "General", "Quoted", "a b"},
        {"an inline comment after a blank is dropped", "General", "Comment", "value"},
        {"a section reopened later adds keys", "general", "Extra", "1"},
        {"another section", "Lumeto_Win", "user", "operador"},
        {"absent key gives the default", "General", "Missing", "dflt"},
        {"absent section gives the default", "Other", "URLBase", "dflt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "dflt"), c.expected) << c.why;
    // contains tells an empty value from an absent key, which readString shows only through the
    // default. A line without an equals sign makes no key.
    EXPECT_TRUE(ini.contains("general", "empty"));
    EXPECT_FALSE(ini.contains("general", "not a key line"));
}

TEST(IniFile, AnOverlongLineIsCutAndItsRestIsNoKey) {
    std::string longValue(300, 'x');
    const IniFile ini = IniFile::fromText("[S]\nLong=" + longValue + "=tail\nNext=1\n");
    // The line is cut at 199 characters; "Long=" takes 5 of them, which leaves 194 for the value.
    // The next line must still be read normally.
    EXPECT_EQ(ini.readString("S", "Long").size(), 199u - 5u);
    EXPECT_EQ(ini.readString("S", "Next"), "1");
    EXPECT_FALSE(ini.contains("S", std::string(195, 'x')));
}

TEST(IniFile, FromFileAndMissingFile) {
    // A path that does not exist is no error, unlike a folder or a locked file, so callers simply
    // get their defaults.
    EXPECT_TRUE(IniFile::fromFile("/nonexistent/dir/KRV.ini").empty());
    EXPECT_EQ(IniFile::fromFile("/nonexistent/KRV.ini").readString("General", "URLBase", "d"), "d");

    auto path = std::filesystem::temp_directory_path() /
                ("ini_test_" + std::to_string(::getpid()) + ".ini");
    {
        std::ofstream out(path, std::ios::binary);
        // If the byte-order mark were kept, it would stand before the bracket and the section
        // would not be recognised.
        out << "\xEF\xBB\xBF[General]\nStoreDefault=arvela\n";
    }
    const IniFile ini = IniFile::fromFile(path.string());
    // Removed before the value is read: the object must answer from what fromFile loaded, without
    // going back to the disk.
    std::filesystem::remove(path);
    EXPECT_EQ(ini.readString("General", "StoreDefault"), "arvela");
}

TEST(IniFile, UnicodeOrTheWindowsCodePage) {
    struct Case {
        const char* why;
        std::string text;
        const char* expected; // UTF-8
    };
    // The encoding is chosen for the whole text, not line by line. In the invalid-byte case a lone
    // E9 in a comment makes C3 87, valid UTF-8 for Ç, read as the two Windows-1252 characters Ã
    // and ‡. Literals are split after some escapes because a following A or a would be taken as
    // another hex digit.
    const Case cases[] = {
        {"UTF-8 without a byte-order mark",
         "[General]\nStoreDefault=VAREN\xC3\x87"
         "AL\n",
         "VAREN\xC3\x87"
         "AL"},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF[General]\nStoreDefault=Varen\xC3\xA7"
         "al\n",
         "Varen\xC3\xA7"
         "al"},
        {"Windows-1252, as Notepad saves it",
         "[General]\r\nStoreDefault=VAREN\xC7"
         "AL\r\n",
         "VAREN\xC3\x87"
         "AL"},
        {"Windows-1252 beyond Latin-1: the euro sign and curly quotes",
         "[General]\nStoreDefault=\x80 \x93x\x94\n", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
        {"one invalid byte makes the whole file Windows-1252",
         "[General]\nStoreDefault=\xC3\x87\n; \xE9\n", "\xC3\x83\xE2\x80\xA1"},
        {"UTF-16 little endian, Notepad's \"Unicode\"",
         utf16(u"[General]\r\nStoreDefault=VAREN\u00C7AL \U0001F6B2\r\n", false),
         "VAREN\xC3\x87"
         "AL \xF0\x9F\x9A\xB2"},
        {"UTF-16 big endian", utf16(u"[General]\nStoreDefault=Varen\u00E7al\n", true),
         "Varen\xC3\xA7"
         "al"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IniFile::fromText(c.text).readString("General", "StoreDefault"), c.expected)
            << c.why;
}
