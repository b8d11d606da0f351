#include "platform/json/JsonCheck.h"

#include "platform/format/Utf8.h"
#include "platform/json/SideThreads.h"

#include <algorithm>
#include <charconv>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace lumeto::json {

namespace {

enum class Fault { None, Cut, Trailing, BadText, BadNumber, Syntax, TooDeep };

// Deeper than any reply of the service; the parsers refuse it as well.
constexpr std::size_t kMaxDepth = 1024;

// The check as a machine that stops between tokens: fed a text that is still
// arriving, it reads every complete token and waits at the first one the text
// ends inside of, to read it again once more has come.
class Checker {
public:
    // More text may follow: a token cut by the end is read again later.
    bool fed(std::string_view soFar) {
        t_ = soFar;
        final_ = false;
        return resume() == Fault::None;
    }

    Fault finish(std::string_view whole) {
        t_ = whole;
        final_ = true;
        return resume();
    }

    std::size_t pendingFrom() const { return i_; }

    // Reads on up to the value that starts at `at`: true when the text is
    // whole so far and `at` is where a value of an array starts.
    bool readTo(std::string_view soFar, std::size_t at) {
        t_ = soFar;
        final_ = false;
        if (fault_ != Fault::None)
            return false;
        for (;;) {
            std::size_t j = i_;
            while (j < at && isSpace(t_[j]))
                ++j;
            if (j >= at)
                return j == at && state_ == State::Value && !open_.empty() && open_.back() == '[';
            if (state_ == State::Done)
                return false;
            const std::size_t mark = i_;
            const Fault f = step();
            if (f == Fault::Cut) {
                i_ = mark;
                return false;
            }
            if (f != Fault::None) {
                fault_ = f;
                return false;
            }
        }
    }

    // Values of an array whose '[' is out of view: whether [from, to) of t
    // reads as such values, each whole, separated by commas, the last one
    // ending at to. depth: the most containers open at once, the array counted.
    bool span(std::string_view t, std::size_t from, std::size_t to, std::size_t& depth) {
        t_ = t.substr(0, to);
        i_ = from;
        final_ = true;
        state_ = State::Value;
        fault_ = Fault::None;
        open_.assign(1, '[');
        depth = 1;
        while (!(state_ == State::After && open_.size() == 1 && i_ == to)) {
            if (step() != Fault::None || open_.empty())
                return false;
            depth = std::max(depth, open_.size());
        }
        return true;
    }

    std::size_t depth() const { return open_.size(); }

    // Stands after a span read on its own from where readTo stopped, the
    // containers open as they were.
    void skipTo(std::size_t to) {
        i_ = to;
        state_ = State::After;
    }

private:
    enum class State : std::uint8_t { Value, ObjectStart, ArrayStart, Key, After, Done };

    // Fault::None for a text whole so far; a cut token is left for the next call.
    Fault resume() {
        if (fault_ != Fault::None)
            return fault_;
        for (;;) {
            const std::size_t mark = i_;
            const Fault f = step();
            if (f == Fault::Cut && !final_) {
                i_ = mark;
                return Fault::None;
            }
            if (f != Fault::None)
                return fault_ = f;
            if (state_ == State::Done) {
                space();
                if (i_ < t_.size())
                    return fault_ = Fault::Trailing;
                return Fault::None;
            }
        }
    }

    // One token; it changes the state only when it reads whole.
    Fault step() {
        switch (state_) {
        case State::Value: {
            space();
            if (atEnd())
                return Fault::Cut;
            const char c = peek();
            if (c == '{' || c == '[') {
                if (open_.size() >= kMaxDepth)
                    return Fault::TooDeep;
                open_.push_back(c);
                ++i_;
                state_ = c == '{' ? State::ObjectStart : State::ArrayStart;
                return Fault::None;
            }
            if (const Fault f = scalar(); f != Fault::None)
                return f;
            state_ = State::After;
            return Fault::None;
        }
        case State::ObjectStart:
        case State::ArrayStart: {
            space();
            if (atEnd())
                return Fault::Cut;
            const bool object = state_ == State::ObjectStart;
            if (peek() == (object ? '}' : ']')) {
                ++i_;
                open_.pop_back();
                state_ = State::After;
                return Fault::None;
            }
            if (object)
                return key();
            state_ = State::Value;
            return Fault::None;
        }
        case State::Key:
            return key();
        case State::After: {
            if (open_.empty()) {
                state_ = State::Done;
                return Fault::None;
            }
            space();
            if (atEnd())
                return Fault::Cut;
            const bool object = open_.back() == '{';
            if (peek() == ',') {
                ++i_;
                state_ = object ? State::Key : State::Value;
                return Fault::None;
            }
            if (peek() != (object ? '}' : ']'))
                return Fault::Syntax;
            ++i_;
            open_.pop_back();
            return Fault::None;
        }
        case State::Done:
            break;
        }
        return Fault::None;
    }

    bool atEnd() const { return i_ >= t_.size(); }
    char peek() const { return t_[i_]; }

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    void space() {
        while (i_ < t_.size() && isSpace(t_[i_]))
            ++i_;
    }

    // A member's name and its colon; then its value.
    Fault key() {
        space();
        if (atEnd())
            return Fault::Cut;
        if (peek() != '"')
            return Fault::Syntax;
        if (const Fault f = string(); f != Fault::None)
            return f;
        space();
        if (atEnd())
            return Fault::Cut;
        if (peek() != ':')
            return Fault::Syntax;
        ++i_;
        state_ = State::Value;
        return Fault::None;
    }

    Fault scalar() {
        const char c = peek();
        if (c == '"')
            return string();
        if (c == '-' || (c >= '0' && c <= '9'))
            return number();
        for (std::string_view word : {"true", "false", "null"}) {
            if (c != word[0])
                continue;
            const std::string_view rest = t_.substr(i_, word.size());
            if (rest == word) {
                i_ += word.size();
                return Fault::None;
            }
            return word.starts_with(rest) ? Fault::Cut : Fault::Syntax;
        }
        return Fault::Syntax;
    }

    static bool plainWord(const char* p) {
        std::uint64_t w = 0;
        std::memcpy(&w, p, sizeof w);
        constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        const auto zeroByte = [&](std::uint64_t v) { return (v - ones) & ~v & highs; };
        const std::uint64_t high = w & highs;
        const std::uint64_t control = (w - ones * 0x20) & ~w & highs;
        return (high | control | zeroByte(w ^ (ones * '"')) | zeroByte(w ^ (ones * '\\'))) == 0;
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // Four hex digits after "\u"; -1: not hex, -2: cut.
    long unit() {
        if (i_ + 4 > t_.size()) {
            for (std::size_t k = i_; k < t_.size(); ++k)
                if (hex(t_[k]) < 0)
                    return -1;
            return -2;
        }
        long v = 0;
        for (int k = 0; k < 4; ++k) {
            const int h = hex(t_[i_ + static_cast<std::size_t>(k)]);
            if (h < 0)
                return -1;
            v = v * 16 + h;
        }
        i_ += 4;
        return v;
    }

    Fault string() {
        ++i_; // the opening quote
        for (;;) {
            // The plain run, the common case: eight bytes at a time while none
            // of them is a quote, a backslash, a control or outside ASCII.
            while (i_ + 8 <= t_.size() && plainWord(t_.data() + i_))
                i_ += 8;
            while (i_ < t_.size()) {
                const auto b = static_cast<unsigned char>(t_[i_]);
                if (b == '"' || b == '\\' || b < 0x20 || b >= 0x80)
                    break;
                ++i_;
            }
            if (atEnd())
                return Fault::Cut;
            const auto b = static_cast<unsigned char>(t_[i_]);
            if (b == '"') {
                ++i_;
                return Fault::None;
            }
            if (b < 0x20)
                return Fault::BadText; // a raw control character
            if (b >= 0x80) {
                if (const Fault f = utf8(); f != Fault::None)
                    return f;
                continue;
            }
            // An escape.
            ++i_;
            if (atEnd())
                return Fault::Cut;
            switch (t_[i_++]) {
            case '"':
            case '\\':
            case '/':
            case 'b':
            case 'f':
            case 'n':
            case 'r':
            case 't':
                continue;
            case 'u':
                break;
            default:
                return Fault::BadText;
            }
            const long u = unit();
            if (u == -2)
                return Fault::Cut;
            if (u < 0)
                return Fault::BadText;
            if (u >= 0xDC00 && u <= 0xDFFF)
                return Fault::BadText; // a second half without a first
            if (u >= 0xD800 && u <= 0xDBFF) {
                // A first half must be followed by its second.
                if (i_ >= t_.size() || (i_ + 1 == t_.size() && t_[i_] == '\\'))
                    return Fault::Cut;
                if (i_ + 1 == t_.size())
                    return Fault::BadText;
                if (t_[i_] != '\\' || t_[i_ + 1] != 'u')
                    return Fault::BadText;
                i_ += 2;
                const long low = unit();
                if (low == -2)
                    return Fault::Cut;
                if (low < 0xDC00 || low > 0xDFFF)
                    return Fault::BadText;
            }
        }
    }

    // One UTF-8 sequence (RFC 3629: no overlong forms, no surrogates, at most U+10FFFF).
    Fault utf8() {
        const std::size_t at = i_;
        const char32_t cp = text::decodeUtf8(t_, i_);
        if (cp <= 0x10FFFF)
            return Fault::None;
        i_ = at;
        return cp == text::kCutUtf8 ? Fault::Cut : Fault::BadText;
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // Whether the number's size needs a look: more than 300 digits before
    // the point, or an exponent of three digits or more.
    static bool mayOverflow(std::string_view n) {
        const std::size_t e = n.find_first_of("eE");
        const std::size_t point = n.find('.');
        const std::size_t intEnd = std::min(e, point);
        const std::size_t intDigits = std::min(intEnd, n.size()) - (n[0] == '-' ? 1 : 0);
        if (intDigits > 300)
            return true;
        if (e == std::string_view::npos)
            return false;
        std::size_t k = e + 1;
        if (k < n.size() && (n[k] == '+' || n[k] == '-'))
            ++k;
        while (k < n.size() && n[k] == '0')
            ++k;
        return n.size() - k >= 3;
    }

    // A number out of range because it is too close to zero: a negative
    // exponent, or no exponent and no integer part.
    static bool underflows(std::string_view n) {
        const std::size_t e = n.find_first_of("eE");
        if (e != std::string_view::npos)
            return e + 1 < n.size() && n[e + 1] == '-';
        return n.starts_with("0.") || n.starts_with("-0.");
    }

    Fault number() {
        const std::size_t start = i_;
        if (peek() == '-')
            ++i_;
        if (atEnd())
            return Fault::Cut;
        if (peek() == '0') {
            ++i_;
        } else if (digit(peek())) {
            while (i_ < t_.size() && digit(t_[i_]))
                ++i_;
        } else {
            return Fault::Syntax;
        }
        if (i_ < t_.size() && t_[i_] == '.') {
            ++i_;
            if (atEnd())
                return Fault::Cut;
            if (!digit(peek()))
                return Fault::Syntax;
            while (i_ < t_.size() && digit(t_[i_]))
                ++i_;
        }
        bool exponent = false;
        if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
            exponent = true;
            ++i_;
            if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-'))
                ++i_;
            if (atEnd())
                return Fault::Cut;
            if (!digit(peek()))
                return Fault::Syntax;
            while (i_ < t_.size() && digit(t_[i_]))
                ++i_;
        }
        // The text may go on with more digits.
        if (atEnd() && !final_)
            return Fault::Cut;
        // Only a number of many digits or a large exponent can be out of a
        // double's range; the rest need no conversion to tell.
        const std::string_view n = t_.substr(start, i_ - start);
        if ((exponent || n.size() > 300) && mayOverflow(n)) {
            double d = 0;
            const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), d);
            (void)end;
            // Too small rounds to zero, as every reader takes it; too large has no value.
            if (ec == std::errc::result_out_of_range && !underflows(n))
                return Fault::BadNumber;
        }
        return Fault::None;
    }

    std::string_view t_;
    std::size_t i_ = 0;
    bool final_ = true;
    State state_ = State::Value;
    Fault fault_ = Fault::None;
    // Objects and arrays open, so no text can exhaust the machine's stack.
    std::vector<char> open_;
};

std::optional<std::string> faultText(Fault f) {
    switch (f) {
    case Fault::None:
        return std::nullopt;
    case Fault::Cut:
        return "veio incompleta, cortada antes do fim";
    case Fault::Trailing:
        return "traz outros dados depois do fim do documento";
    case Fault::BadText:
        return "traz um texto inválido (caractere de controle, escape ou sequência UTF-8 "
               "que não formam texto)";
    case Fault::BadNumber:
        return "traz um número fora do alcance";
    case Fault::TooDeep:
        return "tem aninhamento profundo demais";
    case Fault::Syntax:
        break;
    }
    return std::string(); // no JSON at all: nothing more to say
}

} // namespace

std::optional<std::string> wholeFault(std::string_view text) {
    return faultText(Checker().finish(text));
}

// A span of an array's values checked on a side thread while the check
// reads up to it.
struct SpanJob : SideThreads::Job {
    std::string_view text;
    std::size_t from = 0;
    std::size_t to = 0;
    bool whole = false;
    std::size_t depth = 0;
    void run() override {
        try {
            whole = Checker().span(text, from, to, depth);
        } catch (const std::bad_alloc&) {
            whole = false;
        }
    }
};

struct ArrivingCheck::Impl {
    Impl(int helpers, std::size_t span)
        : helpers(SideThreads::spare(helpers)), span(std::max<std::size_t>(span, 1)) {}

    Checker checker;
    std::size_t seen = 0;
    bool gaveUp = false;

    // A large addition is cut between rows into spans, which side threads
    // check on their own as values of an array, while the check reads up to
    // the first. A span counts only if the check stands where it starts, at
    // a value of an array, after the one before it counted; from the first
    // that does not count, the check reads on by itself.
    std::size_t helpers;
    std::size_t span;
    std::vector<SpanJob> spans;
    std::unique_ptr<SideThreads> side; // stopped before the spans go

    void readSideBySide(std::string_view soFar) {
        if (!side) {
            try {
                side = std::make_unique<SideThreads>(helpers);
            } catch (const std::system_error&) {
                helpers = 0;
                return;
            }
        }
        // Span k runs from cut k's '{' to the end of cut k + 1's row; the
        // last cut starts what the check reads by itself.
        std::size_t count = 0;
        for (RowCut cut = rowCutFrom(soFar, checker.pendingFrom() + span); cut.end;
             cut = rowCutFrom(soFar, cut.next + span)) {
            if (count == spans.size())
                spans.emplace_back();
            if (count > 0)
                spans[count - 1].to = cut.end;
            spans[count].text = soFar;
            spans[count].from = cut.next;
            ++count;
        }
        if (count < 2)
            return;
        for (std::size_t k = 0; k + 1 < count; ++k)
            side->start(spans[k]);
        struct Settle {
            SideThreads& side;
            std::vector<SpanJob>& spans;
            std::size_t count;
            ~Settle() {
                for (std::size_t k = 0; k + 1 < count; ++k)
                    side.waitFor(spans[k]);
            }
        } settle{*side, spans, count};
        if (!checker.readTo(soFar, spans[0].from))
            return;
        const std::size_t open = checker.depth();
        for (std::size_t k = 0; k + 1 < count; ++k) {
            SpanJob& job = spans[k];
            side->waitFor(job);
            if (!job.whole || open - 1 + job.depth > kMaxDepth)
                return;
            checker.skipTo(job.to);
            if (!checker.readTo(soFar, spans[k + 1].from))
                return;
        }
    }

    // The thread feedBeside reads on, started with the first large addition.
    std::thread worker;
    std::mutex lock;
    std::condition_variable changed;
    std::string_view job;
    bool busy = false;
    bool quit = false;

    void read(std::string_view soFar) {
        // A text that does not grow is no longer the one read so far.
        if (gaveUp || soFar.size() < seen) {
            gaveUp = true;
            return;
        }
        seen = soFar.size();
        // After a fault the whole text is read again once it is in hand (as
        // it will be then); a token this long would be read again at every piece.
        try {
            if (helpers > 0 && soFar.size() - checker.pendingFrom() >= 4 * span)
                readSideBySide(soFar);
            if (!checker.fed(soFar) || soFar.size() - checker.pendingFrom() > kLongToken)
                gaveUp = true;
        } catch (const std::bad_alloc&) {
            gaveUp = true;
        }
    }

    void work() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            changed.wait(hold, [&] { return busy || quit; });
            if (quit)
                return;
            hold.unlock();
            read(job);
            hold.lock();
            busy = false;
            changed.notify_all();
        }
    }
};

ArrivingCheck::ArrivingCheck(int helpers, std::size_t span)
    : impl_(std::make_unique<Impl>(helpers, span)) {}

ArrivingCheck::~ArrivingCheck() {
    Impl& m = *impl_;
    if (!m.worker.joinable())
        return;
    {
        const std::lock_guard<std::mutex> hold(m.lock);
        m.quit = true;
    }
    m.changed.notify_all();
    m.worker.join();
}

void ArrivingCheck::feedBeside(std::string_view soFar) {
    wait();
    Impl& m = *impl_;
    // Below this a hand-over costs more than it saves.
    constexpr std::size_t kWorthAThread = 64 * 1024;
    if (m.gaveUp || soFar.size() < m.seen + kWorthAThread)
        return m.read(soFar);
    if (!m.worker.joinable()) {
        try {
            m.worker = std::thread([&m] { m.work(); });
        } catch (const std::system_error&) {
            return m.read(soFar); // no thread to be had: read here
        }
    }
    {
        const std::lock_guard<std::mutex> hold(m.lock);
        m.job = soFar;
        m.busy = true;
    }
    m.changed.notify_all();
}

void ArrivingCheck::wait() {
    Impl& m = *impl_;
    std::unique_lock<std::mutex> hold(m.lock);
    m.changed.wait(hold, [&] { return !m.busy; });
}

void ArrivingCheck::feed(std::string_view soFar) {
    wait();
    impl_->read(soFar);
}

std::optional<std::string> ArrivingCheck::finish(std::string_view whole) {
    wait();
    Impl& m = *impl_;
    if (m.gaveUp || whole.size() < m.seen)
        return wholeFault(whole);
    return faultText(m.checker.finish(whole));
}

} // namespace lumeto::json
