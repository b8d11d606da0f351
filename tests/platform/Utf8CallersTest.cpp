/*
 * Feeds one table of good and malformed UTF-8 to the JSON writer, the charset decoder, the
 * Windows-1252 fallback and the validity checks, and compares each answer with its own column.
 * Further tests pin down the escapes for control characters, the difference between cut and bad
 * text, and how far the decoder moves. A change to the shared decoder shows here in every caller
 * it affects.
 */
#include "platform/format/ServiceText.h"
#include "platform/format/Utf8.h"
#include "platform/http/Charset.h"
#include "platform/json/JsonCheck.h"
#include "platform/json/JsonWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace lumeto;

// A macro, so that it joins neighbouring literals at compile time and the table can stay
// constexpr.
#define FFFD "\xEF\xBF\xBD"

// One decoder, and what each caller makes of the same bytes: the JSON writer
// and the reply reader put U+FFFD per bad byte, a file falls back to
// Windows-1252, the whole-reply check and the inert test refuse.
struct Row {
    std::string_view in;
    std::string_view ascii;    // appendString, Ascii
    std::string_view utf8;     // appendString, Utf8
    std::string_view reply;    // appendString, Reply
    std::string_view charset;  // decodeToUtf8(..., "utf-8")
    std::string_view fallback; // utf8OrWindows1252
    bool valid;                // isUtf8, wholeFault, isInert
};

// Raw literals hold the escapes as the writer prints them. U+1F600 less 0x10000 is 0xF600; its
// upper ten bits 0x3D give D83D and its lower ten 0x200 give DE00. In the bad rows every byte is
// replaced separately: C0 AF gives two U+FFFD, while Windows-1252 reads the same bytes as two
// characters, C3 80 and C2 AF.
constexpr Row kRows[] = {
    {"a\xC3\xA9/", R"("a\u00E9\/")", "\"a\xC3\xA9/\"", R"("a\u00e9\/")", "a\xC3\xA9/", "a\xC3\xA9/",
     true},
    {"\xF0\x9F\x98\x80", R"("\uD83D\uDE00")", "\"\xF0\x9F\x98\x80\"", R"("\ud83d\ude00")",
     "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", true},
    {"\xFF", R"("\uFFFD")", "\"" FFFD "\"", R"("\ufffd")", FFFD, "\xC3\xBF", false},
    {"\x80", R"("\uFFFD")", "\"" FFFD "\"", R"("\ufffd")", FFFD, "\xE2\x82\xAC", false},
    // Overlong forms.
    {"\xC0\xAF", R"("\uFFFD\uFFFD")", "\"" FFFD FFFD "\"", R"("\ufffd\ufffd")", FFFD FFFD,
     "\xC3\x80\xC2\xAF", false},
    {"\xE0\x80\xAF", R"("\uFFFD\uFFFD\uFFFD")", "\"" FFFD FFFD FFFD "\"", R"("\ufffd\ufffd\ufffd")",
     FFFD FFFD FFFD, "\xC3\xA0\xE2\x82\xAC\xC2\xAF", false},
    // A surrogate, a value past U+10FFFF, a lead byte past F4.
    {"\xED\xA0\x80", R"("\uFFFD\uFFFD\uFFFD")", "\"" FFFD FFFD FFFD "\"", R"("\ufffd\ufffd\ufffd")",
     FFFD FFFD FFFD, "\xC3\xAD\xC2\xA0\xE2\x82\xAC", false},
    {"\xF4\x90\x80\x80", R"("\uFFFD\uFFFD\uFFFD\uFFFD")", "\"" FFFD FFFD FFFD FFFD "\"",
     R"("\ufffd\ufffd\ufffd\ufffd")", FFFD FFFD FFFD FFFD,
     "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC", false},
    {"\xF5\x80\x80", R"("\uFFFD\uFFFD\uFFFD")", "\"" FFFD FFFD FFFD "\"", R"("\ufffd\ufffd\ufffd")",
     FFFD FFFD FFFD, "\xC3\xB5\xE2\x82\xAC\xE2\x82\xAC", false},
    // Truncated: at the end, and before an ASCII byte.
    {"\xE2\x82", R"("\uFFFD\uFFFD")", "\"" FFFD FFFD "\"", R"("\ufffd\ufffd")", FFFD FFFD,
     "\xC3\xA2\xE2\x80\x9A", false},
    {"\xE2\x82x", R"("\uFFFD\uFFFDx")", "\"" FFFD FFFD "x\"", R"("\ufffd\ufffdx")", FFFD FFFD "x",
     "\xC3\xA2\xE2\x80\x9Ax", false},
};

TEST(Utf8Callers, EachKeepsItsOwnAnswerToBadBytes) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(testing::PrintToString(std::string(r.in)));
        std::string ascii, utf8, reply;
        json::appendString(ascii, r.in, json::Style::Ascii);
        json::appendString(utf8, r.in, json::Style::Utf8);
        json::appendString(reply, r.in, json::Style::Reply);
        EXPECT_EQ(ascii, r.ascii);
        EXPECT_EQ(utf8, r.utf8);
        EXPECT_EQ(reply, r.reply);
        EXPECT_EQ(http::decodeToUtf8(r.in, "utf-8"), r.charset);
        // The temporary string selects the overload that takes over a body; its text must match
        // that of the view form above.
        EXPECT_EQ(http::decodeToUtf8(std::string(r.in), "utf-8"), r.charset);
        EXPECT_EQ(text::utf8OrWindows1252(r.in), r.fallback);
        EXPECT_EQ(text::isUtf8(r.in), r.valid);
        EXPECT_EQ(text::isInert(r.in), r.valid);
        EXPECT_EQ(text::inertText(r.in, std::string::npos), r.charset);
        // The quotes make the input a complete JSON string, so a fault can only come from its
        // bytes and not from a missing end.
        EXPECT_EQ(!json::wholeFault("\"" + std::string(r.in) + "\""), r.valid);
    }
}

TEST(Utf8Callers, ControlsKeepTheEscapesOfEachStyle) {
    std::string ascii, utf8, reply;
    json::appendString(ascii, "\x7F\n\b", json::Style::Ascii);
    json::appendString(utf8, "\x7F\n\b", json::Style::Utf8);
    json::appendString(reply, "\x7F\n\b", json::Style::Reply);
    // The styles differ on all three: Ascii leaves 7F as it is and writes the others as four
    // upper-case digits, Utf8 escapes 7F but shortens both others, and Reply shortens only the
    // line feed and uses lower-case digits.
    EXPECT_EQ(ascii, "\"\x7F\\u000A\\u0008\"");
    EXPECT_EQ(utf8, R"("\u007F\n\b")");
    EXPECT_EQ(reply, R"("\u007f\n\u0008")");
}

TEST(Utf8Callers, AReplyEndingInsideACharacterIsCutNotBadText) {
    // E2 82 could still become a character with one more byte, so the reply is cut. After E0 the
    // second byte must be at least A0, so E0 80 is bad whatever follows.
    const auto cut = json::wholeFault("\"\xE2\x82");
    const auto bad = json::wholeFault("\"\xE0\x80");
    ASSERT_TRUE(cut && bad);
    EXPECT_NE(*cut, *bad);
    EXPECT_EQ(*cut, *json::wholeFault("\"abc"));
}

TEST(Utf8Callers, DecodeMovesPastOneCharacterOrOneBadByte) {
    std::size_t at = 0;
    EXPECT_EQ(text::decodeUtf8("\xF0\x9F\x98\x80!", at), U'\U0001F600');
    EXPECT_EQ(at, 4u);
    at = 0;
    // ED followed by A0 would be a surrogate. Only ED is passed over, so the next call starts at
    // A0; this is why the table has three replacements for these three bytes.
    EXPECT_EQ(text::decodeUtf8("\xED\xA0\x80", at), text::kNotUtf8);
    EXPECT_EQ(at, 1u);
    at = 0;
    // A cut character has its own result, but it too moves one byte, not to the end of the text.
    EXPECT_EQ(text::decodeUtf8("\xF0\x9F\x98", at), text::kCutUtf8);
    EXPECT_EQ(at, 1u);
}

} // namespace
