/*
 * Builds, edits and prints JSON trees in which a node holds one alternative of the variant v_. A
 * tree is copied from a parsed Value by from, or put together with set, add and push; toJson then
 * walks it recursively into one string. The object and array methods reach their container through
 * members and elements, which throw when the node is of another kind. The references and pointers
 * handed out point into vectors, so a later insertion or removal in the same container can leave
 * them dangling.
 */
#include "platform/json/JsonNode.h"

#include "platform/json/JsonWriter.h"

#include <algorithm>

namespace lumeto::json {

namespace {
Error notA(std::string_view what) {
    return Error("Conversão de tipo inválida: não é um " + std::string(what) + " JSON",
                 "EInvalidCast");
}
} // namespace

Node Node::from(const Value& value) {
    switch (value.kind()) {
    case Kind::Null:
        return Node();
    case Kind::Boolean:
        return Node(value.asBoolean());
    case Kind::String:
        return Node(value.text());
    case Kind::Number:
        if (value.isInteger()) {
            // The digits decide the stored type. At 19 characters each, comparing text gives
            // numeric order, so 9223372036854775807 stays signed while 9223372036854775808 goes to
            // stoull, which throws std::out_of_range past the unsigned 64-bit range.
            const std::string t = value.text();
            // Only values past the signed range come as unsigned.
            if (t.front() == '-' || t.size() < 19 || (t.size() == 19 && t <= "9223372036854775807"))
                return Node(value.asInt64());
            return Node(static_cast<std::uint64_t>(std::stoull(t)));
        }
        return Node(value.asDouble());
    case Kind::Array: {
        Node a = array();
        auto& items = std::get<Array>(a.v_);
        items.reserve(value.size());
        for (const Value& item : value.elements())
            items.push_back(from(item));
        return a;
    }
    case Kind::Object: {
        Node o = object();
        auto& members = std::get<Object>(o.v_);
        members.reserve(value.size());
        // Appending directly, without the name search that set does, keeps repeated names and
        // their order.
        for (const auto& m : value.members())
            members.push_back({std::string(m.name), from(m.value)});
        return o;
    }
    }
    return Node();
}

Kind Node::kind() const {
    // The case numbers are positions in the declaration of v_, as in write: reordering the
    // alternatives means changing both switches.
    switch (v_.index()) {
    case 0:
        return Kind::Null;
    case 1:
        return Kind::Boolean;
    case 2:
    case 3:
    case 4:
        return Kind::Number;
    case 5:
        return Kind::String;
    case 6:
        return Kind::Array;
    default:
        return Kind::Object;
    }
}

Node& Node::set(std::string_view name, Node value) {
    auto& m = members();
    // Finds the first member of that name, the same one get returns; later duplicates made by add
    // stay and are still printed.
    auto it = std::find_if(m.begin(), m.end(), [&](const Member& x) { return x.name == name; });
    if (it != m.end()) {
        it->value = std::move(value);
        return it->value;
    }
    return add(name, std::move(value));
}

Node& Node::add(std::string_view name, Node value) {
    auto& m = members();
    m.push_back({std::string(name), std::move(value)});
    return m.back().value;
}

bool Node::remove(std::string_view name) {
    auto& m = members();
    const auto before = m.size();
    std::erase_if(m, [&](const Member& x) { return x.name == name; });
    return m.size() != before;
}

// A missing name gives nullptr, but a node that is not an object throws from members, so check
// isObject first when the kind is uncertain.
const Node* Node::get(std::string_view name) const {
    for (const auto& x : members())
        if (x.name == name)
            return &x.value;
    return nullptr;
}

Node::Object& Node::members() {
    if (auto* o = std::get_if<Object>(&v_))
        return *o;
    throw notA("objeto");
}

const Node::Object& Node::members() const {
    if (auto* o = std::get_if<Object>(&v_))
        return *o;
    throw notA("objeto");
}

Node& Node::push(Node value) {
    auto& a = elements();
    a.push_back(std::move(value));
    return a.back();
}

Node::Array& Node::elements() {
    if (auto* a = std::get_if<Array>(&v_))
        return *a;
    throw notA("vetor");
}

const Node::Array& Node::elements() const {
    if (auto* a = std::get_if<Array>(&v_))
        return *a;
    throw notA("vetor");
}

std::string Node::toJson(Style style) const {
    std::string out;
    write(out, style);
    return out;
}

// Appends to the caller's string, so nested nodes share one buffer; the recursion goes as deep as
// the tree.
void Node::write(std::string& out, Style style) const {
    switch (v_.index()) {
    case 0:
        out += "null";
        break;
    case 1:
        out += std::get<bool>(v_) ? "true" : "false";
        break;
    case 2:
        appendInteger(out, std::get<std::int64_t>(v_));
        break;
    case 3:
        appendUnsigned(out, std::get<std::uint64_t>(v_));
        break;
    case 4:
        appendDouble(out, std::get<double>(v_));
        break;
    case 5:
        appendString(out, std::get<std::string>(v_), style);
        break;
    case 6: {
        out += '[';
        // The comma goes before each element except the first, so an empty array prints [] and two
        // numbers print [1,2].
        bool first = true;
        for (const Node& n : std::get<Array>(v_)) {
            if (!first)
                out += ',';
            first = false;
            n.write(out, style);
        }
        out += ']';
        break;
    }
    default: {
        out += '{';
        bool first = true;
        for (const Member& m : std::get<Object>(v_)) {
            if (!first)
                out += ',';
            first = false;
            appendString(out, m.name, style);
            out += ':';
            m.value.write(out, style);
        }
        out += '}';
    }
    }
}

} // namespace lumeto::json
