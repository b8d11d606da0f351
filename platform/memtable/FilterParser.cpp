/*
 * Turns the text of a filter into a tree of FilterNode objects, or throws FilterError with the
 * character position of the trouble. parseFilter checks the length, lets Lexer cut the whole text
 * into tokens ending in an End token, and hands them to Parser, which descends from "or" through
 * "and" and "not" to single conditions. Tokens own their text, so the parser no longer needs the
 * expression. Field names are not looked up here. Positions travel from token to node and operand,
 * so later errors can point into the text.
 */
#include "platform/memtable/FilterParser.h"
#include "platform/format/Text.h"
#include "platform/format/Utf8.h"

#include "platform/memtable/TableError.h"

#include <charconv>
#include <vector>

namespace lumeto::memtable::detail {

namespace {

struct Token {
    enum Kind { End, Name, Number, Text, Op, LParen, RParen } kind = End;
    std::string text; // name, number as written, unquoted text, operator
    double number = 0;
    std::size_t offset = 0;
    int position = 0; // in characters, as the user counts them
};

// Bytes from 0x80 up count as letters, so an accented UTF-8 name such as Preço stays in one token
// without being decoded.
bool isNameStart(unsigned char c) {
    return text::isAlphaAscii(char(c)) || c == '_' || c >= 0x80;
}
bool isNameChar(unsigned char c) {
    return isNameStart(c) || text::isDigitAscii(char(c));
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string lower(std::string_view s) {
    return text::lowerAscii(s);
}

class Lexer {
public:
    Lexer(std::string_view text, char decimalSeparator, int firstPosition)
        : s_(text), dec_(decimalSeparator), first_(firstPosition) {}

    [[noreturn]] void fail(std::size_t offset, const std::string& what) const {
        throw FilterError(first_ - 1 + text::characterPosition(s_, offset), what);
    }

    // The list closes with an End token even for empty text; Parser relies on it to look ahead
    // without a bounds test.
    std::vector<Token> run() {
        std::vector<Token> out;
        for (;;) {
            while (i_ < s_.size() && text::isSpaceAscii(s_[i_]))
                ++i_;
            Token t;
            t.offset = i_;
            t.position = positionOf(i_);
            if (i_ >= s_.size()) {
                out.push_back(t);
                return out;
            }
            const char c = s_[i_];
            if (c == '(' || c == ')') {
                t.kind = c == '(' ? Token::LParen : Token::RParen;
                t.text = c;
                ++i_;
            } else if (c == '\'') {
                t.kind = Token::Text;
                t.text = quoted();
            } else if (c == '[') {
                const std::size_t end = s_.find(']', i_);
                if (end == std::string_view::npos)
                    fail(i_, "nome de campo sem o ']' final");
                t.kind = Token::Name;
                t.text = s_.substr(i_ + 1, end - i_ - 1);
                i_ = end + 1;
            } else if (isDigit(c) || ((c == '-' || c == '+' || isDecimal(c)) && startsNumber(i_))) {
                // ",5" under a comma locale reads as ".5" does.
                t.kind = Token::Number;
                number(t);
            } else if (isNameStart(static_cast<unsigned char>(c))) {
                const std::size_t start = i_;
                while (i_ < s_.size() && isNameChar(static_cast<unsigned char>(s_[i_])))
                    ++i_;
                t.kind = Token::Name;
                t.text = s_.substr(start, i_ - start);
            } else if (c == '=' || c == '<' || c == '>' || c == '!') {
                t.kind = Token::Op;
                // The two-character operators are tried first, else "<=" would come out as "<" and
                // a stray "="; '\0' stands for the end of the text and matches neither.
                const char n = i_ + 1 < s_.size() ? s_[i_ + 1] : '\0';
                if ((c == '<' && (n == '>' || n == '=')) || (c == '>' && n == '=') ||
                    (c == '!' && n == '='))
                    t.text = s_.substr(i_, 2);
                else if (c != '!')
                    t.text = c;
                else
                    fail(i_, "caractere inesperado '!'");
                i_ += t.text.size();
            } else {
                const std::size_t len = text::characterLength(s_, i_);
                fail(i_, "caractere inesperado '" + std::string(s_.substr(i_, len)) + "'");
            }
            out.push_back(std::move(t));
        }
    }

private:
    // Counted on from the token before, so a long text is counted once.
    int positionOf(std::size_t offset) {
        // Offsets must come in rising order and on character starts. With a two-byte letter among
        // the first 5 bytes, offset 5 adds 4 to position_: a token there stands at 5 when the text
        // starts at 1.
        if (offset > counted_) {
            position_ += text::characterPosition(s_.substr(counted_), offset - counted_) - 1;
            counted_ = offset;
        }
        return position_;
    }

    bool isDecimal(char c) const { return c == '.' || c == dec_; }

    // Looks past one sign and one separator for a digit, without moving i_: "-,5" passes under a
    // comma locale, "-x" does not.
    bool startsNumber(std::size_t at) const {
        std::size_t k = at;
        if (s_[k] == '-' || s_[k] == '+')
            ++k;
        if (k < s_.size() && isDecimal(s_[k]))
            ++k;
        return k < s_.size() && isDigit(s_[k]);
    }

    // Starts on the opening apostrophe and leaves i_ after the closing one. A doubled apostrophe
    // stands for one: 'd''água' gives d'água. An unclosed text is reported at its opening, where
    // the user can find it.
    std::string quoted() {
        const std::size_t start = i_++;
        std::string out;
        for (;;) {
            if (i_ >= s_.size())
                fail(start, "texto sem o apóstrofo final");
            if (s_[i_] == '\'') {
                if (i_ + 1 < s_.size() && s_[i_ + 1] == '\'') {
                    out += '\'';
                    i_ += 2;
                    continue;
                }
                ++i_;
                return out;
            }
            out += s_[i_++];
        }
    }

    // Rewrites the number into the form from_chars reads, with '.' as the separator, while t.text
    // keeps what the user wrote: "+1,5" under a comma locale collects "+1.5" and gives 1.5.
    void number(Token& t) {
        const std::size_t start = i_;
        std::string digits;
        if (s_[i_] == '-' || s_[i_] == '+')
            digits += s_[i_++];
        bool point = false, exponent = false, ok = true;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            if (isDigit(c)) {
                digits += c;
            } else if (isDecimal(c) && !point && !exponent) {
                point = true;
                digits += '.';
            } else if ((c == 'e' || c == 'E') && !exponent && i_ + 1 < s_.size() &&
                       (isDigit(s_[i_ + 1]) || ((s_[i_ + 1] == '-' || s_[i_ + 1] == '+') &&
                                                i_ + 2 < s_.size() && isDigit(s_[i_ + 2])))) {
                // An 'e' counts as an exponent only with a digit or a signed digit after it, so
                // "12e" falls to the next branch and is refused. The character after it is taken
                // here, since a sign met by the loop would end the number.
                exponent = true;
                digits += c;
                digits += s_[++i_];
            } else if (isNameChar(static_cast<unsigned char>(c)) || c == '.' || c == ',') {
                ok = false; // letters or a second separator glued to the number
                digits += c;
            } else {
                break;
            }
            ++i_;
        }
        t.text = s_.substr(start, i_ - start);
        // from_chars takes a leading '-' but not a '+', which is skipped.
        const char* b = digits.data() + (digits[0] == '+' ? 1 : 0);
        const char* e = digits.data() + digits.size();
        // ec also reports a number beyond the range of double, such as 1e999, and ptr tells
        // whether all of digits was used.
        auto [ptr, ec] = std::from_chars(b, e, t.number);
        if (!ok || ec != std::errc() || ptr != e)
            fail(start, "número inválido '" + t.text + "'");
    }

    std::string_view s_;
    char dec_;
    int first_;
    std::size_t i_ = 0;
    std::size_t counted_ = 0;
    // Initialised from first_, so it must stay declared after it.
    int position_ = first_;
};

class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    std::unique_ptr<FilterNode> run() {
        if (peek().kind == Token::End)
            return nullptr;
        auto node = orExpr();
        // orExpr stops at the first token it cannot use, so anything left over is an error; a ')'
        // gets its own message because its '(' is what is lacking.
        if (peek().kind != Token::End) {
            if (peek().kind == Token::RParen)
                fail(peek(), "')' sem '(' correspondente");
            fail(peek(), "esperado 'and' ou 'or' antes de " + describe(peek()));
        }
        return node;
    }

private:
    const Token& peek() const { return t_[k_]; }
    // Never moves past the End token, so peek() stays in range however often this is called.
    const Token& take() { return t_[k_ < t_.size() - 1 ? k_++ : k_]; }
    static int pos(const Token& t) { return t.position; }

    [[noreturn]] void fail(const Token& t, const std::string& what) const {
        throw FilterError(pos(t), what);
    }

    // word must be in lower case. Quoted text has another kind, so 'and' between apostrophes is
    // never taken for a keyword.
    bool isWord(const Token& t, std::string_view word) const {
        return t.kind == Token::Name && lower(t.text) == word;
    }
    bool isKeyword(const Token& t) const {
        static const char* const words[] = {"and", "or", "not", "between", "like", "is", "null"};
        for (const char* w : words)
            if (isWord(t, w))
                return true;
        return false;
    }

    std::string describe(const Token& t) const {
        return t.kind == Token::End ? "o fim da expressão" : "'" + t.text + "'";
    }

    std::unique_ptr<FilterNode> join(FilterNode::Kind kind, std::unique_ptr<FilterNode> l,
                                     std::unique_ptr<FilterNode> r, int position) {
        auto n = std::make_unique<FilterNode>();
        n->kind = kind;
        n->left = std::move(l);
        n->right = std::move(r);
        n->position = position;
        return n;
    }

    // The weakest operator, so it is read outermost. Each further "or" takes the tree so far as
    // its left side: "a or b or c" becomes Or(Or(a, b), c), the left-hanging shape that
    // ~FilterNode and the compiler unwind in loops.
    std::unique_ptr<FilterNode> orExpr() {
        auto node = andExpr();
        while (isWord(peek(), "or")) {
            const int p = pos(take());
            node = join(FilterNode::Or, std::move(node), andExpr(), p);
        }
        return node;
    }

    std::unique_ptr<FilterNode> andExpr() {
        auto node = notExpr();
        while (isWord(peek(), "and")) {
            const int p = pos(take());
            node = join(FilterNode::And, std::move(node), notExpr(), p);
        }
        return node;
    }

    // Applies to the one condition or group after it, so "not a and b" means And(Not(a), b). It
    // recurses for each "not" and shares depth_ with the parentheses, which bounds the stack for
    // any mix of both.
    std::unique_ptr<FilterNode> notExpr() {
        if (isWord(peek(), "not")) {
            const Token& t = take();
            if (++depth_ > kMaxDepth)
                fail(t, "'not' aninhados demais");
            auto inner = notExpr();
            --depth_;
            return join(FilterNode::Not, std::move(inner), nullptr, pos(t));
        }
        return primary();
    }

    std::unique_ptr<FilterNode> primary() {
        if (peek().kind == Token::LParen) {
            const Token& open = take();
            // A bound on nesting keeps a pathological text from exhausting the stack.
            if (++depth_ > kMaxDepth)
                fail(open, "parênteses aninhados demais");
            auto node = orExpr();
            --depth_;
            if (peek().kind != Token::RParen) {
                if (peek().kind == Token::End)
                    fail(peek(),
                         "esperado ')' para fechar o '(' da posição " + std::to_string(pos(open)));
                fail(peek(), "esperado ')' antes de " + describe(peek()));
            }
            take();
            // The tree alone cannot show the parentheses; joinsWithOr needs them to tell "(a or
            // b)" from "a or b".
            node->grouped = true;
            return node;
        }
        return condition();
    }

    Operand operand(const std::string& after) {
        const Token& t = peek();
        Operand o;
        o.position = pos(t);
        switch (t.kind) {
        case Token::Name:
            if (isKeyword(t))
                fail(t, "esperado um campo ou valor " + after + ", encontrado " + describe(t));
            o.kind = Operand::Field;
            // upper(Campo): a name followed by '(' is nothing else.
            if (isWord(t, "upper") && t_[k_ + 1].kind == Token::LParen) {
                // The name, then the '('. Looking one token ahead was in range because a Name is
                // never the last token.
                take();
                take();
                const Token& name = peek();
                if (name.kind != Token::Name || isKeyword(name))
                    fail(name, "esperado um campo dentro de upper(), encontrado " + describe(name));
                o.text = take().text;
                o.upper = true;
                if (peek().kind != Token::RParen)
                    fail(peek(),
                         "esperado ')' para fechar upper(), encontrado " + describe(peek()));
                take();
                return o;
            }
            break;
        case Token::Number:
            o.kind = Operand::Number;
            o.number = t.number;
            break;
        case Token::Text:
            o.kind = Operand::Text;
            break;
        default:
            fail(t, "esperado um campo ou valor " + after + ", encontrado " + describe(t));
        }
        o.text = take().text;
        return o;
    }

    std::unique_ptr<FilterNode> condition() {
        auto n = std::make_unique<FilterNode>();
        n->position = pos(peek());
        n->lhs = operand("no início da condição");
        const Token& t = peek();
        if (t.kind == Token::Op) {
            static const struct {
                const char* text;
                CompareOp op;
            } ops[] = {{"=", CompareOp::Eq}, {"<>", CompareOp::Ne}, {"!=", CompareOp::Ne},
                       {">", CompareOp::Gt}, {">=", CompareOp::Ge}, {"<", CompareOp::Lt},
                       {"<=", CompareOp::Le}};
            for (const auto& o : ops)
                if (t.text == o.text)
                    n->op = o.op;
            const std::string opText = take().text;
            n->kind = FilterNode::Compare;
            n->a = operand("depois de '" + opText + "'");
            return n;
        }
        bool negated = false;
        if (isWord(t, "not")) {
            take();
            negated = true;
            if (!isWord(peek(), "like") && !isWord(peek(), "between"))
                fail(peek(), "esperado 'like' ou 'between' depois de 'not'");
        }
        if (isWord(peek(), "between")) {
            take();
            n->kind = FilterNode::Between;
            n->a = operand("depois de 'between'");
            if (!isWord(peek(), "and"))
                fail(peek(),
                     "esperado 'and' entre os limites do between, encontrado " + describe(peek()));
            // This "and" belongs to between and is used up here. In "x between 1 and 5 and y = 2"
            // only the second one reaches andExpr.
            take();
            n->b = operand("depois do 'and' do between");
            if (negated) {
                // There is no kind for a negated between, so it becomes a Not over it, placed
                // where the condition begins.
                const int p = n->position;
                return join(FilterNode::Not, std::move(n), nullptr, p);
            }
            return n;
        }
        if (isWord(peek(), "like")) {
            take();
            // Its own kind, not a Not node: the two treat null cells differently.
            n->kind = negated ? FilterNode::NotLike : FilterNode::Like;
            n->a = operand("depois de 'like'");
            return n;
        }
        if (isWord(peek(), "is")) {
            take();
            bool isNot = false;
            if (isWord(peek(), "not")) {
                take();
                isNot = true;
            }
            if (!isWord(peek(), "null"))
                fail(peek(), "esperado 'null' depois de 'is'");
            take();
            n->kind = isNot ? FilterNode::IsNotNull : FilterNode::IsNull;
            return n;
        }
        fail(peek(), "esperado um operador (=, <>, >, >=, <, <=, between, like) depois de '" +
                         n->lhs.text + "', encontrado " + describe(peek()));
    }

    // Nested "not" and "(" together; the 257th open one is refused.
    static constexpr int kMaxDepth = 256;
    std::vector<Token> t_;
    std::size_t k_ = 0;
    int depth_ = 0;
};

} // namespace

FilterNode::~FilterNode() {
    // The left spine of a long chain, one link at a time.
    while (left && left->left) {
        // Taking link's left away before link dies means its destructor has no chain left to go
        // down, so the depth of calls does not grow with the chain.
        std::unique_ptr<FilterNode> link = std::move(left);
        left = std::move(link->left);
    }
}

std::unique_ptr<FilterNode> parseFilter(std::string_view expression, char decimalSeparator,
                                        int firstPosition) {
    if (expression.size() > kMaxFilterBytes)
        throw FilterError(firstPosition,
                          "filtro longo demais (" + std::to_string(expression.size() / 1024) +
                              " KB; o máximo é " + std::to_string(kMaxFilterBytes / 1024) +
                              " KB): limpe os filtros e aplique menos condições");
    // firstPosition lets a caller parse the tail of a longer filter and still get positions in the
    // whole text.
    Lexer lexer(expression, decimalSeparator, firstPosition);
    Parser parser(lexer.run());
    return parser.run();
}

// Goes down the left spine through "and" until a group or another kind of node. "a or b" gives
// true; "(a or b) and c" gives false, since the walk stops at the group; so does a null root.
bool joinsWithOr(const FilterNode* root) {
    for (const FilterNode* n = root; n && !n->grouped; n = n->left.get()) {
        if (n->kind == FilterNode::Or)
            return true;
        if (n->kind != FilterNode::And)
            return false;
    }
    return false;
}

} // namespace lumeto::memtable::detail
