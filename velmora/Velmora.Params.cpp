/*
 * Keeps parameters as text and finds them by name with a linear search in the order of adding.
 */
#include "velmora/Velmora.Params.h"

#include "velmora/Velmora.Errors.h"

#include <algorithm>

namespace velmora {

namespace {
// Folds A to Z alone, so accented letters must match byte for byte. The size test also keeps
// std::equal from reading past the end of b.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}
} // namespace

void TParam::SetAsString(std::string Value) {
    // A type that is already set stays: text given to an ftDate parameter leaves it ftDate.
    if (DataType == TFieldType::ftUnknown)
        DataType = TFieldType::ftString;
    FValue = std::move(Value);
}

void TParam::SetAsInteger(std::int32_t Value) {
    if (DataType == TFieldType::ftUnknown)
        DataType = TFieldType::ftInteger;
    FValue = std::to_string(Value);
}

TParam& TParams::Add(std::string Name, TFieldType DataType, TParamType ParamType) {
    // Names are not checked for duplicates; a second parameter of the same name is reachable by
    // index only.
    FItems.push_back(std::make_unique<TParam>(std::move(Name), DataType, ParamType));
    return *FItems.back();
}

TParam* TParams::FindParam(std::string_view Name) const {
    for (const auto& p : FItems)
        if (sameName(p->Name, Name))
            return p.get();
    return nullptr;
}

TParam& TParams::ParamByName(std::string_view Name) const {
    if (TParam* p = FindParam(Name))
        return *p;
    throw Exception("EDatabaseError", "Parameter '" + std::string(Name) + "' not found");
}

} // namespace velmora
