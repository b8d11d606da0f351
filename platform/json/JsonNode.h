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

    Node() = default; // null
    Node(std::nullptr_t) {}
    Node(bool v) : v_(v) {}
    Node(std::int32_t v) : v_(static_cast<std::int64_t>(v)) {}
    Node(std::int64_t v) : v_(v) {}
    Node(std::uint64_t v) : v_(v) {}
    Node(double v) : v_(v) {}
    Node(std::string v) : v_(std::move(v)) {}
    Node(std::string_view v) : v_(std::string(v)) {}
    Node(const char* v) : v_(std::string(v)) {}

    static Node object() { return Node(Object{}); }
    static Node array() { return Node(Array{}); }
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
    explicit Node(Object o) : v_(std::move(o)) {}
    explicit Node(Array a) : v_(std::move(a)) {}
    void write(std::string& out, Style style) const;
    std::variant<std::monostate, bool, std::int64_t, std::uint64_t, double, std::string, Array,
                 Object>
        v_;
};

struct Node::Member {
    std::string name;
    Node value;
};

} // namespace lumeto::json
