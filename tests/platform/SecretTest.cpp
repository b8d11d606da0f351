/*
 * Checks where the service password comes from and how it is cleaned: the VELMORA_PASSWORD
 * variable first, then a file closed to everyone but its owner. The variable belongs to the whole
 * process, so tests that set it unset it again before they end or look at the other source.
 */
#include "platform/secret/Secret.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using lumeto::secret::readPasswordFile;
using lumeto::secret::SecretError;

namespace {
fs::path writeFile(const std::string& name, const std::string& text, mode_t mode) {
    // Another run of the suite on the machine shares the folder.
    fs::path p = fs::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    // The unnamed stream closes here, so the text is written before the mode changes and the path
    // is returned.
    std::ofstream(p) << text;
    ::chmod(p.c_str(), mode);
    return p;
}
} // namespace

TEST(Secret, OwnerOnlyFileIsRead) {
    const auto p = writeFile("lumeto-secret-ok", "0123abcd\r\n", 0600);
    EXPECT_EQ(readPasswordFile(p), "0123abcd");
    fs::remove(p);
}

TEST(Secret, FileOpenToOthersIsRefused) {
    // Each mode adds one kind of access beyond the owner's: group read, others' read, group read
    // and write.
    for (mode_t mode : {0640, 0604, 0660}) {
        const auto p = writeFile("lumeto-secret-open", "x\n", mode);
        try {
            readPasswordFile(p);
            ADD_FAILURE() << "mode " << std::oct << mode << " accepted";
        } catch (const SecretError& e) {
            EXPECT_NE(std::string(e.what()).find("chmod 600"), std::string::npos);
        }
        fs::remove(p);
    }
    EXPECT_THROW(readPasswordFile("/nonexistent/lumeto"), SecretError);
}

TEST(Secret, EnvironmentWinsOverFile) {
    ::setenv("VELMORA_PASSWORD", "fromenv", 1);
    // The path does not exist, yet nothing is thrown: with the variable set the file is not
    // needed.
    EXPECT_EQ(lumeto::secret::servicePassword("/nonexistent"), "fromenv");
    ::unsetenv("VELMORA_PASSWORD");
    // Neither source given is an empty result, not an error.
    EXPECT_EQ(lumeto::secret::servicePassword(""), std::nullopt);
}

TEST(Secret, APasswordIsReadAsUsersSaveItAndABlankOneIsRefused) {
    struct Case {
        std::string text;
        const char* password; // nullptr: refused
        const char* why;
    } cases[] = {
        {"\xEF\xBB\xBF"
         "s3nha\r\n",
         "s3nha", "Notepad's byte-order mark and CRLF"},
        {"s3nha  \t\n", "s3nha", "trailing blanks"},
        {" s3 nha\n", " s3 nha", "leading and inner blanks are the password's"},
        {"s3nha\nsegunda linha\n", "s3nha", "only the first line"},
        {"", nullptr, "empty"},
        {"\xEF\xBB\xBF \r\n", nullptr, "blank after the mark"},
        {"\nsenha\n", nullptr, "an empty first line"},
    };
    for (const Case& c : cases) {
        const auto p = writeFile("lumeto-secret-saved", c.text, 0600);
        if (c.password) {
            EXPECT_EQ(readPasswordFile(p), c.password) << c.why;
        } else {
            try {
                readPasswordFile(p);
                ADD_FAILURE() << c.why << ": accepted";
            } catch (const SecretError& e) {
                // A blank password must be reported as such, so that it is not mistaken for a
                // permission or missing-file error.
                EXPECT_NE(std::string(e.what()).find("está vazio"), std::string::npos) << e.what();
            }
        }
        fs::remove(p);
    }
}

// The literal below is split after the byte-order mark because the f of "fromenv" is a hexadecimal
// digit and would be taken into the escape before it.
TEST(Secret, TheEnvironmentIsCleanedTooAndEachSourceIsNamed) {
    ::setenv("VELMORA_PASSWORD",
             "\xEF\xBB\xBF"
             "fromenv \r\n",
             1);
    EXPECT_EQ(lumeto::secret::servicePassword("/x/senha"), "fromenv");
    EXPECT_EQ(lumeto::secret::passwordSource("/x/senha"), "VELMORA_PASSWORD");
    ::setenv("VELMORA_PASSWORD", "  ", 1);
    // A variable that is set but blank is refused; it does not count as absent, which would give
    // an empty result.
    EXPECT_THROW(lumeto::secret::servicePassword(""), SecretError);
    ::unsetenv("VELMORA_PASSWORD");
    // No test here creates this file: the source is named from the path alone, without reading a
    // password.
    EXPECT_EQ(lumeto::secret::passwordSource("/x/senha"), "o arquivo de senha '/x/senha'");
    EXPECT_EQ(lumeto::secret::passwordSource(""), "");
}
