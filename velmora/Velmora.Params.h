#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

enum class TFieldType { ftUnknown, ftString, ftInteger, ftFloat, ftDate, ftTime, ftDateTime };
enum class TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// A named parameter whose value may be null; the value is kept as the text
// that goes into a route.
class TParam {
public:
    explicit TParam(std::string Name, TFieldType DataType = TFieldType::ftUnknown,
                    TParamType ParamType = TParamType::ptInput)
        : Name(std::move(Name)), DataType(DataType), ParamType(ParamType) {}

    std::string Name;
    TFieldType DataType;
    TParamType ParamType;

    bool IsNull() const { return !FValue; }
    // The value as text; empty when null.
    std::string AsString() const { return FValue.value_or(std::string()); }
    void SetAsString(std::string Value);
    void SetAsInteger(std::int32_t Value);
    // Makes the value null.
    void Clear() { FValue.reset(); }

private:
    std::optional<std::string> FValue;
};

// The parameters of a view, in the order they were added.
class TParams {
public:
    TParam& Add(std::string Name, TFieldType DataType = TFieldType::ftUnknown,
                TParamType ParamType = TParamType::ptInput);
    // Lookup ignores case; the first of that name.
    TParam* FindParam(std::string_view Name) const;
    // As FindParam, but fails with "Parameter '%s' not found".
    TParam& ParamByName(std::string_view Name) const;

    int Count() const { return static_cast<int>(FItems.size()); }
    TParam& operator[](int Index) const { return *FItems.at(static_cast<std::size_t>(Index)); }

private:
    std::vector<std::unique_ptr<TParam>> FItems; // stable addresses for the references handed out
};

} // namespace velmora
