#pragma once

#include "platform/json/JsonNode.h"
#include "platform/json/JsonValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TModel;
using TArrayModel = std::vector<std::unique_ptr<TModel>>;
using TModelFactory = std::function<std::unique_ptr<TModel>()>;

// Walks the fields of an object in declaration order, each under its field
// name ("FDataType"). Writing to JSON and filling from JSON are two visitors.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void field(std::string_view name, std::string& value) = 0;
    virtual void field(std::string_view name, std::int32_t& value) = 0;
    virtual void field(std::string_view name, std::int64_t& value) = 0;
    virtual void field(std::string_view name, double& value) = 0;
    virtual void field(std::string_view name, bool& value) = 0;
    // An array of models; make creates an element when the array is filled.
    virtual void field(std::string_view name, TArrayModel& value, const TModelFactory& make) = 0;
};

// The member name of a field: without its leading "F" (or "f") and with the
// next character in lower case: FDataType gives dataType.
std::string jsonName(std::string_view fieldName);

// Object-to-JSON and its reverse over any object's fields.
lumeto::json::Node fieldsToJson(const std::function<void(FieldVisitor&)>& visit);
// Members that match a field by name fill it; a member that does not fit its
// field (an object where an array is expected, a text that is no number) is
// left out, and fields without a member keep their value.
void fieldsFromJson(const lumeto::json::Value& object,
                    const std::function<void(FieldVisitor&)>& visit);

// Base of every data model; concrete models add fields and list them.
class TModel {
public:
    virtual ~TModel() = default;
    // The model's fields in declaration order; a plain model has none.
    virtual void VisitFields(FieldVisitor& visitor);
    std::string ToJsonString() const;
};

} // namespace velmora
