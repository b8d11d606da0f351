#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lumeto::json {

// Whether a text is one complete JSON document and nothing else: a reply
// cut at any byte, followed by other bytes, holding an escape or a byte
// sequence that is no text, or a number no double can hold is not. A reader
// that reads only what it needs (the stream reader) would not notice these,
// so a reply is checked whole before it is believed. nullopt when the text
// is whole; otherwise what is wrong with it, in Portuguese, as the reason a
// user reads ("veio cortada"...), empty for a text that is no JSON at all. One pass, nothing
// allocated but the result.
std::optional<std::string> wholeFault(std::string_view text);

// wholeFault for a text read while it arrives, so that little is left to
// read once the last byte is in: each call reads what came since the last
// one and waits at a token the text still ends inside of. The verdict is
// wholeFault's: a text counts only once it is whole.
class ArrivingCheck {
public:
    // A token longer than this stops the reading while arriving (it would be
    // read again at every piece); finish then reads the whole text.
    static constexpr std::size_t kLongToken = 256 * 1024;

    // A large addition is read in spans of about this size, side by side on
    // `helpers` threads (-1: as many as the processor spares).
    static constexpr std::size_t kSpan = 1024 * 1024;
    explicit ArrivingCheck(int helpers = -1, std::size_t span = kSpan);
    ~ArrivingCheck();
    ArrivingCheck(const ArrivingCheck&) = delete;
    ArrivingCheck& operator=(const ArrivingCheck&) = delete;

    // The text so far: the same text each time, longer (it may move).
    void feed(std::string_view soFar);
    // feed on a thread of the check's own, so the caller can read the same
    // text meanwhile; the text must stay as it is until wait returns. A
    // small addition is read here and now.
    void feedBeside(std::string_view soFar);
    void wait();
    // wholeFault(whole), where whole holds the bytes fed so far and what came
    // after them. After a fault, or a text that did not grow as it should,
    // it reads whole from its start.
    std::optional<std::string> finish(std::string_view whole);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace lumeto::json
