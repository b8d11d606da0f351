#pragma once

#include "platform/json/JsonValue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace lumeto::json {

// A JSON value that can be built and changed: the bodies sent to the service
// and the texts of the model classes. Objects keep their members in order.
class Node {
public:
    struct Member;
    using Array = std::vector<Node>;
    using Object = std::vector<Member>;

    // Defined below, where Member is complete: the value's destructor needs it.
    Node(); // null
    Node(std::nullptr_t);
    Node(bool v);
    Node(std::int32_t v);
    Node(std::int64_t v);
    Node(std::uint64_t v);
    Node(double v);
    Node(std::string v);
    Node(std::string_view v);
    Node(const char* v);

    static Node object();
    static Node array();
    // A deep copy of a parsed value.
    static Node from(const Value& value);

    Kind kind() const;
    bool isObject() const { return std::holds_alternative<Object>(v_); }
    bool isArray() const { return std::holds_alternative<Array>(v_); }

    // Objects. set replaces the value of an existing member in place, else
    // appends; add always appends; remove drops every member of that name.
    Node& set(std::string_view name, Node value);
    Node& add(std::string_view name, Node value);
    bool remove(std::string_view name);
    const Node* get(std::string_view name) const;
    Object& members();
    const Object& members() const;

    // Arrays.
    Node& push(Node value);
    Array& elements();
    const Array& elements() const;

    // Scalars, as stored.
    const std::string* string() const { return std::get_if<std::string>(&v_); }

    std::string toJson(Style style = Style::Ascii) const;

private:
    explicit Node(Object o);
    explicit Node(Array a);
    void write(std::string& out, Style style) const;
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Array,
                 Object>
        v_;
};

struct Node::Member {
    std::string name;
    Node value;
};

inline Node::Node() = default;
inline Node::Node(std::nullptr_t) {}
inline Node::Node(bool v) : v_(v) {}
inline Node::Node(std::int32_t v) : v_(static_cast<std::int64_t>(v)) {}
inline Node::Node(std::int64_t v) : v_(v) {}
inline Node::Node(std::uint64_t v) : v_(v) {}
inline Node::Node(double v) : v_(v) {}
inline Node::Node(std::string v) : v_(std::move(v)) {}
inline Node::Node(std::string_view v) : v_(std::string(v)) {}
inline Node::Node(const char* v) : v_(std::string(v)) {}
inline Node::Node(Object o) : v_(std::move(o)) {}
inline Node::Node(Array a) : v_(std::move(a)) {}
inline Node Node::object() {
    return Node(Object{});
}
inline Node Node::array() {
    return Node(Array{});
}

} // namespace lumeto::json
