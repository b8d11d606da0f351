/*
 * Converts objects to JSON and back by handing a visitor to a function that lists the object's
 * fields. ToJson adds a member for each field it is shown, and FromJson looks the member up and
 * assigns it. Both derive member names with jsonName, so what one writes the other finds. Nested
 * models get a visitor of their own.
 */
#include "velmora/Velmora.Model.h"

#include "platform/format/Text.h"

namespace velmora {

namespace json = lumeto::json;

namespace {

class ToJson final : public FieldVisitor {
public:
    json::Node object = json::Node::object();
    void field(std::string_view name, std::string& v) override { object.add(jsonName(name), v); }
    void field(std::string_view name, std::int32_t& v) override { object.add(jsonName(name), v); }
    void field(std::string_view name, std::int64_t& v) override { object.add(jsonName(name), v); }
    void field(std::string_view name, double& v) override { object.add(jsonName(name), v); }
    void field(std::string_view name, bool& v) override { object.add(jsonName(name), v); }
    void field(std::string_view name, TArrayModel& v, const TModelFactory&) override {
        json::Node items = json::Node::array();
        for (const auto& model : v) {
            ToJson inner;
            // A null element is written as an empty object, so the later ones keep their
            // positions.
            if (model)
                model->VisitFields(inner);
            items.push(std::move(inner.object));
        }
        object.add(jsonName(name), std::move(items));
    }
};

class FromJson final : public FieldVisitor {
public:
    explicit FromJson(const json::Value& o) : object_(o) {}
    void field(std::string_view name, std::string& v) override {
        read(name, [&](const json::Value& x) { v = x.asString(); });
    }
    void field(std::string_view name, std::int32_t& v) override {
        read(name, [&](const json::Value& x) { v = x.asInt32(); });
    }
    void field(std::string_view name, std::int64_t& v) override {
        read(name, [&](const json::Value& x) { v = x.asInt64(); });
    }
    void field(std::string_view name, double& v) override {
        read(name, [&](const json::Value& x) { v = x.asDouble(); });
    }
    void field(std::string_view name, bool& v) override {
        read(name, [&](const json::Value& x) { v = x.asBoolean(); });
    }
    // Anything but an array, null included, leaves the present collection alone, whereas an empty
    // array empties it.
    void field(std::string_view name, TArrayModel& v, const TModelFactory& make) override {
        const auto member = object_.get(jsonName(name));
        if (!member || !member->isArray())
            return;
        // Filled aside and moved in at the end, so an exception midway leaves the old models in
        // place.
        TArrayModel items;
        for (const json::Value& e : member->elements()) {
            // Elements that are no objects are dropped: [1, {}] gives one model, so indexes may
            // differ from the reply's.
            if (!e.isObject())
                continue;
            // Without a factory the element is a plain TModel, which lists no fields and so reads
            // nothing.
            auto model = make ? make() : std::make_unique<TModel>();
            FromJson inner(e);
            model->VisitFields(inner);
            items.push_back(std::move(model));
        }
        v = std::move(items);
    }

private:
    template <class F> void read(std::string_view name, F assign) {
        const auto member = object_.get(jsonName(name));
        if (!member || member->isNull())
            return;
        try {
            // A failing conversion throws before the assignment, so the target is untouched;
            // exceptions of other types pass through.
            assign(*member);
        } catch (const json::Error&) {
            // Does not fit the field: the field keeps its value.
        }
    }
    // Held by reference: the value must outlive the visitor.
    const json::Value& object_;
};

} // namespace

std::string jsonName(std::string_view fieldName) {
    std::string n(fieldName);
    // One letter is removed, whatever follows it: "FFator" gives "fator", but "Fator" gives
    // "ator". A field whose own name starts with F therefore needs the prefix too.
    if (!n.empty() && (n.front() == 'F' || n.front() == 'f'))
        n.erase(0, 1);
    if (!n.empty())
        n.front() = lumeto::text::lowerAscii(n.front());
    return n;
}

json::Node fieldsToJson(const std::function<void(FieldVisitor&)>& visit) {
    ToJson v;
    visit(v);
    return std::move(v.object);
}

void fieldsFromJson(const json::Value& object, const std::function<void(FieldVisitor&)>& visit) {
    FromJson v(object);
    visit(v);
}

void TModel::VisitFields(FieldVisitor&) {}

std::string TModel::ToJsonString() const {
    // Visiting is shared with filling, hence non-const; writing changes nothing.
    auto* self = const_cast<TModel*>(this);
    return fieldsToJson([self](FieldVisitor& v) { self->VisitFields(v); }).toJson();
}

} // namespace velmora
