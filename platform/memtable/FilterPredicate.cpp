/*
 * Compiles a parsed filter into Predicate objects that work on the table's columns a set of rows
 * at a time. Each select takes row numbers in and writes those that pass to out in the same order,
 * and the combining nodes depend on that order. Compiler resolves names, reads literals for the
 * type of the field and picks a leaf; the leaves keep column indexes and copies of what they need,
 * so they outlive it. compileFilter builds one tree, while compileProgram keeps the "and" parts in
 * a list, so that a longer filter can reuse parts already compiled.
 */
#include "platform/memtable/FilterPredicate.h"

#include "platform/format/Utf8.h"
#include "platform/memtable/LikePattern.h"
#include "platform/memtable/TableError.h"
#include "platform/memtable/TextCase.h"

#include <charconv>
#include <type_traits>
#include <utility>

namespace lumeto::memtable::detail {

namespace {

using Rows = std::vector<std::uint32_t>;

// Keeps the rows that pass; written without a branch on the test.
template <class Test> void keep(const Rows& in, Rows& out, Test test) {
    // Every row is written at k, but k moves on only for one that passes, so a failed row is
    // overwritten by the next. With in {4, 7, 9} and 7 failing: 4 at 0, 7 at 1, 9 over it at 1,
    // and the last resize cuts out to {4, 9}.
    out.resize(in.size());
    std::size_t k = 0;
    for (const std::uint32_t r : in) {
        out[k] = r;
        k += test(r) ? 1 : 0;
    }
    out.resize(k);
}

// in without the rows of sub, a subsequence of in.
void without(const Rows& in, const Rows& sub, Rows& out) {
    // One walk over both lists, which must be in the same order: {1, 2, 3, 4} without {2, 4} gives
    // {1, 3}. out must be neither in nor sub, as it is cleared first.
    out.clear();
    out.reserve(in.size() - sub.size());
    std::size_t j = 0;
    for (const std::uint32_t r : in) {
        if (j < sub.size() && sub[j] == r)
            ++j;
        else
            out.push_back(r);
    }
}

template <class V> const std::vector<V>& values(const Column& c) {
    if constexpr (std::is_same_v<V, double>)
        return c.f64;
    else if constexpr (std::is_same_v<V, std::int64_t>)
        return c.i64;
    else
        return c.i32;
}

// For single values: literals against each other, and texts. Text compares byte by byte, so
// capitals come before small letters and accented ones after both.
template <class C> bool compare(CompareOp op, const C& x, const C& y) {
    switch (op) {
    case CompareOp::Eq:
        return x == y;
    case CompareOp::Ne:
        return x != y;
    case CompareOp::Gt:
        return x > y;
    case CompareOp::Ge:
        return x >= y;
    case CompareOp::Lt:
        return x < y;
    case CompareOp::Le:
        return x <= y;
    }
    return false;
}

// Field op literal over a typed vector; C is the type compared in.
template <class V, class C> class CompareLeaf : public Predicate {
public:
    CompareLeaf(int col, CompareOp op, C lit) : col_(col), op_(op), lit_(lit) {}

    void select(const std::vector<Column>& cols, const Rows& in, Rows& out) const override {
        const V* v = values<V>(cols[col_]).data();
        const std::uint8_t* nl = cols[col_].nulls.data();
        const C lit = lit_;
        // One loop per operator so the test inside stays a plain comparison.
        switch (op_) {
        case CompareOp::Eq:
            // The single & evaluates both sides and so avoids a branch; the value of a null cell
            // is read too, and its result discarded. A null cell fails every operator, Ne
            // included.
            keep(in, out, [&](std::uint32_t r) { return !nl[r] & (C(v[r]) == lit); });
            break;
        case CompareOp::Ne:
            keep(in, out, [&](std::uint32_t r) { return !nl[r] & (C(v[r]) != lit); });
            break;
        case CompareOp::Gt:
            keep(in, out, [&](std::uint32_t r) { return !nl[r] & (C(v[r]) > lit); });
            break;
        case CompareOp::Ge:
            keep(in, out, [&](std::uint32_t r) { return !nl[r] & (C(v[r]) >= lit); });
            break;
        case CompareOp::Lt:
            keep(in, out, [&](std::uint32_t r) { return !nl[r] & (C(v[r]) < lit); });
            break;
        case CompareOp::Le:
            keep(in, out, [&](std::uint32_t r) { return !nl[r] & (C(v[r]) <= lit); });
            break;
        }
    }

private:
    int col_;
    CompareOp op_;
    C lit_;
};

template <class V, class C> class BetweenLeaf : public Predicate {
public:
    BetweenLeaf(int col, C lo, C hi) : col_(col), lo_(lo), hi_(hi) {}

    void select(const std::vector<Column>& cols, const Rows& in, Rows& out) const override {
        const V* v = values<V>(cols[col_]).data();
        const std::uint8_t* nl = cols[col_].nulls.data();
        const C lo = lo_, hi = hi_;
        keep(in, out, [&](std::uint32_t r) { return !nl[r] & (C(v[r]) >= lo) & (C(v[r]) <= hi); });
    }

private:
    int col_;
    C lo_, hi_;
};

// Compares dictionary codes and not texts. The literal is looked up once in each select, not when
// the filter is compiled, because the dictionary may have changed in between.
class TextEqualLeaf : public Predicate {
public:
    TextEqualLeaf(int col, std::string lit, bool equal)
        : col_(col), lit_(std::move(lit)), equal_(equal) {}

    void select(const std::vector<Column>& cols, const Rows& in, Rows& out) const override {
        const Column& c = cols[col_];
        const std::uint8_t* nl = c.nulls.data();
        const std::int32_t* v = c.i32.data();
        const auto code = c.dict.find(lit_);
        if (!code) {
            if (equal_)
                out.clear();
            else
                keep(in, out, [&](std::uint32_t r) { return !nl[r]; });
            return;
        }
        const std::int32_t k = static_cast<std::int32_t>(*code);
        if (equal_)
            keep(in, out, [&](std::uint32_t r) { return !nl[r] & (v[r] == k); });
        else
            keep(in, out, [&](std::uint32_t r) { return !nl[r] & (v[r] != k); });
    }

private:
    int col_;
    std::string lit_;
    bool equal_;
};

// Any test on text, run once per distinct text and then looked up by code.
class TextTestLeaf : public Predicate {
public:
    TextTestLeaf(int col, std::function<bool(std::string_view)> test)
        : col_(col), test_(std::move(test)) {}

    void select(const std::vector<Column>& cols, const Rows& in, Rows& out) const override {
        const Column& c = cols[col_];
        // passes_ is indexed by code, so answers from another generation, or for more codes than
        // the dictionary now has, would belong to other texts and are thrown away.
        if (generation_ != c.dict.generation() || passes_.size() > c.dict.size()) {
            passes_.clear();
            generation_ = c.dict.generation();
        }
        // Only the codes added since the last call are tested: with 3 answers kept and 5 texts,
        // codes 3 and 4.
        for (std::uint32_t code = static_cast<std::uint32_t>(passes_.size()); code < c.dict.size();
             ++code)
            passes_.push_back(test_(c.dict.at(code)) ? 1 : 0);
        const std::uint8_t* nl = c.nulls.data();
        const std::int32_t* v = c.i32.data();
        const std::uint8_t* pass = passes_.data();
        // && here, not &: the code of a null cell must not be used as an index into pass.
        keep(in, out, [&](std::uint32_t r) { return !nl[r] && pass[v[r]]; });
    }

private:
    int col_;
    std::function<bool(std::string_view)> test_;
    // A cache written from the const select, so one leaf must not run on two threads at once, even
    // through two programs that share it.
    mutable std::vector<std::uint8_t> passes_;
    mutable std::uint64_t generation_ = 0;
};

// like on a field that is not text: the pattern is matched against the cell's text.
class FormattedLikeLeaf : public Predicate {
public:
    FormattedLikeLeaf(int col, LikePattern pattern, bool negate, FormatSettings fs)
        : col_(col), pattern_(std::move(pattern)), negate_(negate), fs_(std::move(fs)) {}

    void select(const std::vector<Column>& cols, const Rows& in, Rows& out) const override {
        const Column& c = cols[col_];
        // Each cell is formatted anew, since these cells have no codes to keep answers by. negate
        // turns the match only; a null cell fails both like and not like.
        keep(in, out, [&](std::uint32_t r) {
            return !c.nulls[r] && pattern_.matches(c.asString(r, fs_)) != negate_;
        });
    }

private:
    int col_;
    LikePattern pattern_;
    bool negate_;
    FormatSettings fs_;
};

class NullLeaf : public Predicate {
public:
    NullLeaf(int col, bool isNull) : col_(col), isNull_(isNull) {}
    void select(const std::vector<Column>& cols, const Rows& in, Rows& out) const override {
        const std::uint8_t* nl = cols[col_].nulls.data();
        const bool want = isNull_;
        keep(in, out, [&](std::uint32_t r) { return (nl[r] != 0) == want; });
    }

private:
    int col_;
    bool isNull_;
};

class ConstantLeaf : public Predicate {
public:
    explicit ConstantLeaf(bool value) : value_(value) {}
    void select(const std::vector<Column>&, const Rows& in, Rows& out) const override {
        if (value_)
            out = in;
        else
            out.clear();
    }

private:
    bool value_;
};

// Every part must pass: each reads only what the ones before kept.
class AllOf : public Predicate {
public:
    explicit AllOf(std::vector<std::shared_ptr<const Predicate>> parts)
        : parts_(std::move(parts)) {}
    void select(const std::vector<Column>& cols, const Rows& in, Rows& out) const override {
        if (parts_.empty()) {
            out = in;
            return;
        }
        // Two buffers taken in turn: a long chain allocates nothing per part.
        parts_[0]->select(cols, in, out);
        Rows next;
        // out is read while next is written, then they change places; the loop ends early once no
        // row is left.
        for (std::size_t i = 1; i < parts_.size() && !out.empty(); ++i) {
            parts_[i]->select(cols, out, next);
            out.swap(next);
        }
    }

private:
    std::vector<std::shared_ptr<const Predicate>> parts_;
};

// One part must pass: each reads only the rows no part before kept.
class AnyOf : public Predicate {
public:
    explicit AnyOf(std::vector<std::shared_ptr<const Predicate>> parts)
        : parts_(std::move(parts)) {}
    void select(const std::vector<Column>& cols, const Rows& in, Rows& out) const override {
        // rest holds the rows that have passed no part yet. From {1, 2, 3, 4}, a first part
        // keeping 2 leaves {1, 3, 4}, a second keeping 4 leaves {1, 3}, and the result is {2, 4}.
        // With no parts rest stays whole and nothing passes.
        Rows rest = in, passed, next;
        for (const auto& part : parts_) {
            if (rest.empty())
                break;
            part->select(cols, rest, passed);
            without(rest, passed, next);
            rest.swap(next);
        }
        // What no part kept, taken out of in, leaves the rest in its order.
        without(in, rest, out);
    }

private:
    std::vector<std::shared_ptr<const Predicate>> parts_;
};

// Keeps what the inner predicate drops. A null cell fails a comparison or between and therefore
// passes its negation: "not x = 1" keeps rows where x is null, while "x <> 1" does not.
class NotNode : public Predicate {
public:
    explicit NotNode(std::unique_ptr<Predicate> a) : a_(std::move(a)) {}
    void select(const std::vector<Column>& cols, const Rows& in, Rows& out) const override {
        Rows x;
        a_->select(cols, in, x);
        without(in, x, out);
    }

private:
    std::unique_ptr<Predicate> a_;
};

// The operator for swapped sides, not the opposite one: 5 < x becomes x > 5. Eq and Ne read the
// same both ways.
CompareOp flip(CompareOp op) {
    switch (op) {
    case CompareOp::Gt:
        return CompareOp::Lt;
    case CompareOp::Ge:
        return CompareOp::Le;
    case CompareOp::Lt:
        return CompareOp::Gt;
    case CompareOp::Le:
        return CompareOp::Ge;
    default:
        return op;
    }
}

// A literal read for one field's type.
struct Literal {
    double number = 0;
    std::int64_t whole = 0;
    std::string text;
};

class Compiler {
public:
    Compiler(const std::vector<Column>& cols, const std::function<int(std::string_view)>& find,
             const FormatSettings& fs)
        : cols_(cols), find_(find), fs_(fs) {}

    // The parts of a chain of one kind ("a and b and c"), in their order,
    // walked down its left spine in a loop: a long chain needs no deep stack.
    std::vector<std::shared_ptr<const Predicate>> chain(const FilterNode& top) {
        // For And(And(a, b), c) the walk gathers c, then b, and stops at a; a is compiled first
        // and rights is read backwards, giving a, b, c. A group of the same kind on the left is
        // flattened as well, which changes nothing in the result.
        std::vector<const FilterNode*> rights;
        const FilterNode* n = &top;
        for (; n->kind == top.kind && n->left && n->right; n = n->left.get())
            rights.push_back(n->right.get());
        std::vector<std::shared_ptr<const Predicate>> parts;
        parts.reserve(rights.size() + 1);
        parts.push_back(node(*n));
        for (auto it = rights.rbegin(); it != rights.rend(); ++it)
            parts.push_back(node(**it));
        return parts;
    }

    // Recursion goes down only through Not and the ends and right sides of chains, so its depth
    // follows the nesting in the text, which the parser limits.
    std::unique_ptr<Predicate> node(const FilterNode& n) {
        switch (n.kind) {
        case FilterNode::And:
            return std::make_unique<AllOf>(chain(n));
        case FilterNode::Or:
            return std::make_unique<AnyOf>(chain(n));
        case FilterNode::Not:
            return std::make_unique<NotNode>(node(*n.left));
        case FilterNode::Compare:
            return comparison(n);
        case FilterNode::Between:
            return between(n);
        case FilterNode::Like:
        case FilterNode::NotLike:
            return like(n);
        case FilterNode::IsNull:
        case FilterNode::IsNotNull:
            return std::make_unique<NullLeaf>(field(n.lhs, "antes de 'is'"),
                                              n.kind == FilterNode::IsNull);
        }
        return nullptr;
    }

private:
    [[noreturn]] void fail(const Operand& o, const std::string& what) const {
        throw FilterError(o.position, what);
    }

    int field(const Operand& o, const char* where) const {
        if (o.kind != Operand::Field)
            fail(o, std::string("esperado um campo ") + where + ", encontrado " + shown(o));
        const int index = find_(o.text);
        if (index < 0)
            fail(o, "campo '" + o.text + "' não encontrado");
        if (o.upper && !cols_[index].isText())
            fail(o, "upper() só se aplica a campos de texto ('" + o.text + "')");
        return index;
    }

    // A test on the cell's text, or on its capitals for upper(Field).
    static std::unique_ptr<Predicate> textTest(int col, bool upper,
                                               std::function<bool(std::string_view)> test) {
        if (!upper)
            return std::make_unique<TextTestLeaf>(col, std::move(test));
        // The capitals are made from the cell alone and the literal is left as written, so
        // upper(Nome) = 'Ana' finds nothing while 'ANA' can match.
        return std::make_unique<TextTestLeaf>(
            col, [t = std::move(test)](std::string_view s) { return t(upperCase(s)); });
    }

    static std::string shown(const Operand& o) {
        return o.kind == Operand::Text ? "'" + o.text + "'" : o.text;
    }

    // The literal as a value of the field's type; FilterError when it is not one.
    Literal literal(const Operand& o, const Column& c) const {
        Literal lit;
        const std::string& name = c.def.name;
        if (o.kind == Operand::Field) {
            if (find_(o.text) < 0)
                fail(o, "campo '" + o.text + "' não encontrado");
            fail(o, "comparação entre dois campos não é suportada ('" + o.text + "')");
        }
        switch (c.def.type) {
        case FieldType::Integer:
        case FieldType::Float:
            if (o.kind == Operand::Number) {
                lit.number = o.number;
            } else if (const auto v = readNumber(o.text)) {
                lit.number = *v;
            } else {
                fail(o, "número inválido '" + o.text + "' para o campo '" + name + "'");
            }
            break;
        case FieldType::String:
        case FieldType::WideString:
            // A bare number is taken as the user wrote it: Codigo = 007 looks for the text "007",
            // not "7".
            lit.text = o.text;
            break;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime: {
            const bool date = c.def.type == FieldType::Date;
            const bool time = c.def.type == FieldType::Time;
            const char* what = date ? "data" : time ? "hora" : "data e hora";
            if (o.kind != Operand::Text)
                fail(o, "o campo '" + name + "' espera uma " + what +
                            " entre apóstrofos, encontrado " + o.text);
            std::optional<std::int64_t> v;
            if (date) {
                if (auto d = fs_.parseDate(o.text))
                    v = *d;
            } else if (time) {
                if (auto t = fs_.parseTime(o.text))
                    v = *t;
            } else if (auto dt = fs_.parseDateTime(o.text)) {
                v = *dt;
            }
            if (!v)
                fail(o, std::string(what) + (time || date ? " inválida '" : " inválidas '") +
                            o.text + "' para o campo '" + name + "'");
            lit.whole = *v;
            break;
        }
        }
        return lit;
    }

    // For a number given between apostrophes. The reading of the locale wins; failing that, the
    // plain form with '.' is tried, and it must use up the whole text.
    std::optional<double> readNumber(const std::string& text) const {
        if (auto v = fs_.parseFloat(text))
            return v;
        double v = 0;
        const char* b = text.data();
        const char* e = text.data() + text.size();
        // A sign is no part of from_chars' number; the locale's reading takes it.
        if (b != e && *b == '+')
            ++b;
        auto [ptr, ec] = std::from_chars(b, e, v);
        if (ec == std::errc() && ptr == e && b != e)
            return v;
        return std::nullopt;
    }

    std::unique_ptr<Predicate> constant(const FilterNode& n) const {
        // Called with two literals. They must be of one kind, as there is no field whose type
        // could decide how to read them: 1 < 2 compares numbers, '10' < '9' compares texts and is
        // true.
        const Operand &x = n.lhs, &y = n.a;
        if (x.kind != y.kind)
            fail(y, "comparação entre valores de tipos diferentes");
        if (x.kind == Operand::Number)
            return std::make_unique<ConstantLeaf>(compare(n.op, x.number, y.number));
        return std::make_unique<ConstantLeaf>(
            compare(n.op, std::string_view(x.text), std::string_view(y.text)));
    }

    std::unique_ptr<Predicate> comparison(const FilterNode& n) {
        Operand lhs = n.lhs, rhs = n.a;
        CompareOp op = n.op;
        if (lhs.kind != Operand::Field && rhs.kind != Operand::Field)
            return constant(n);
        if (lhs.kind != Operand::Field) {
            std::swap(lhs, rhs);
            op = flip(op);
        }
        const int col = field(lhs, "");
        const Column& c = cols_[col];
        const Literal lit = literal(rhs, c);
        switch (c.def.type) {
        case FieldType::Integer:
            // Compared as double, which holds every 32-bit integer exactly, so x > 2.5 keeps its
            // fraction and a literal beyond the integer range still compares rightly.
            return std::make_unique<CompareLeaf<std::int32_t, double>>(col, op, lit.number);
        case FieldType::Float:
            return std::make_unique<CompareLeaf<double, double>>(col, op, lit.number);
        case FieldType::Date:
        case FieldType::Time:
            return std::make_unique<CompareLeaf<std::int32_t, std::int32_t>>(
                col, op, static_cast<std::int32_t>(lit.whole));
        case FieldType::DateTime:
            return std::make_unique<CompareLeaf<std::int64_t, std::int64_t>>(col, op, lit.whole);
        case FieldType::String:
        case FieldType::WideString:
            // Equality can go by the code of the text. With upper() several texts, such as Ana and
            // ANA, share the same capitals, so each distinct text is tested, as it is for the
            // ordering operators.
            if (!lhs.upper && (op == CompareOp::Eq || op == CompareOp::Ne))
                return std::make_unique<TextEqualLeaf>(col, lit.text, op == CompareOp::Eq);
            return textTest(col, lhs.upper, [op, text = lit.text](std::string_view s) {
                return compare(op, s, std::string_view(text));
            });
        }
        return nullptr;
    }

    std::unique_ptr<Predicate> between(const FilterNode& n) {
        const int col = field(n.lhs, "antes de 'between'");
        const Column& c = cols_[col];
        const Literal lo = literal(n.a, c), hi = literal(n.b, c);
        switch (c.def.type) {
        case FieldType::Integer:
            return std::make_unique<BetweenLeaf<std::int32_t, double>>(col, lo.number, hi.number);
        case FieldType::Float:
            return std::make_unique<BetweenLeaf<double, double>>(col, lo.number, hi.number);
        case FieldType::Date:
        case FieldType::Time:
            return std::make_unique<BetweenLeaf<std::int32_t, std::int32_t>>(
                col, static_cast<std::int32_t>(lo.whole), static_cast<std::int32_t>(hi.whole));
        case FieldType::DateTime:
            return std::make_unique<BetweenLeaf<std::int64_t, std::int64_t>>(col, lo.whole,
                                                                             hi.whole);
        case FieldType::String:
        case FieldType::WideString:
            // By bytes and with both ends: between 'A' and 'C' keeps "Casa" out, since it sorts
            // after "C".
            return textTest(col, n.lhs.upper, [a = lo.text, b = hi.text](std::string_view s) {
                return s >= a && s <= b;
            });
        }
        return nullptr;
    }

    std::unique_ptr<Predicate> like(const FilterNode& n) {
        const int col = field(n.lhs, "antes de 'like'");
        if (n.a.kind == Operand::Field)
            fail(n.a, "o padrão do like deve ser um texto entre apóstrofos");
        // The negation is settled inside the leaf, after its null test; wrapped in a NotNode, null
        // cells would pass.
        const bool negate = n.kind == FilterNode::NotLike;
        LikePattern pattern(n.a.text);
        if (!cols_[col].isText())
            return std::make_unique<FormattedLikeLeaf>(col, std::move(pattern), negate, fs_);
        return textTest(col, n.lhs.upper, [p = std::move(pattern), negate](std::string_view s) {
            return p.matches(s) != negate;
        });
    }

    const std::vector<Column>& cols_;
    const std::function<int(std::string_view)>& find_;
    const FormatSettings& fs_;
};

} // namespace

std::unique_ptr<Predicate> compileFilter(const FilterNode* root, const std::vector<Column>& cols,
                                         const std::function<int(std::string_view)>& fieldIndex,
                                         const FormatSettings& fs) {
    if (!root)
        return nullptr;
    return Compiler(cols, fieldIndex, fs).node(*root);
}

// previous must come from previousText, compiled for the same columns and settings: its parts are
// reused without a check. When text is previousText plus " and " plus more, only more is parsed,
// and the leaves shared with previous keep the answers they have cached.
FilterProgram compileProgram(std::string_view text, const FilterProgram* previous,
                             std::string_view previousText, const std::vector<Column>& cols,
                             const std::function<int(std::string_view)>& fieldIndex,
                             const FormatSettings& fs) {
    constexpr std::string_view kJoin = " and ";
    // Tested on the whole text, because when extending only the short tail would reach the limit
    // in parseFilter.
    if (text.size() > kMaxFilterBytes)
        parseFilter(text, fs.decimalSeparator); // refuses it, saying why
    FilterProgram program;
    std::string_view more = text;
    int first = 1;
    // A previous "a or b" cannot be extended: with " and c" added it means a or (b and c). The
    // join must match exactly, in small letters with single blanks; any other spelling just means
    // a full read.
    const bool extends = previous && !previous->joinsWithOr && !previousText.empty() &&
                         text.size() > previousText.size() + kJoin.size() &&
                         text.starts_with(previousText) &&
                         text.substr(previousText.size(), kJoin.size()) == kJoin;
    std::unique_ptr<FilterNode> root;
    if (extends) {
        more = text.substr(previousText.size() + kJoin.size());
        // Errors in the tail count from the start of text. After "A = 1", 5 characters, the tail
        // starts at 5 + 5 + 1 = 11, where B stands in "A = 1 and B = 2". The join is ASCII, so its
        // bytes are its characters.
        first = previous->characters + static_cast<int>(kJoin.size()) + 1;
        // A blank tail gives no root and sends the text to a full read, where the "and" with
        // nothing after it is reported.
        root = parseFilter(more, fs.decimalSeparator, first);
        // "a and b or c" is not "a and (b or c)": such an addition is read whole.
        if (!root || joinsWithOr(root.get()))
            return compileProgram(text, nullptr, {}, cols, fieldIndex, fs);
        program.parts = previous->parts;
    } else {
        root = parseFilter(text, fs.decimalSeparator);
        if (!root)
            return program;
        program.joinsWithOr = joinsWithOr(root.get());
    }
    Compiler compiler(cols, fieldIndex, fs);
    // Splitting a top-level "and" keeps parts one flat list; any other root, a grouped "or" among
    // them, is one part.
    if (root->kind == FilterNode::And) {
        for (auto& part : compiler.chain(*root))
            program.parts.push_back(std::move(part));
    } else {
        program.parts.push_back(compiler.node(*root));
    }
    // characterPosition at the end is one past the count, hence the last - 1. For the tail "B = 2"
    // with first 11: 10 + 6 - 1 = 15, the length of "A = 1 and B = 2".
    program.characters = first - 1 + text::characterPosition(more, more.size()) - 1;
    return program;
}

std::unique_ptr<Predicate> programPredicate(const FilterProgram& program) {
    if (program.parts.empty())
        return nullptr;
    // The new predicate shares the parts, so it stays valid when program is replaced or destroyed.
    return std::make_unique<AllOf>(program.parts);
}

} // namespace lumeto::memtable::detail
