#pragma once

#include "velmora/Velmora.Model.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace lumeto::memtable {
class MemTable;
}

namespace velmora {

// The typed form of a reply envelope with its collection of models. Concrete
// controllers derive from it, name their unit in kUnitName, create their own
// model in NewModel and register with VELMORA_REGISTER_CLASS.
class TController {
public:
    static constexpr const char* kUnitName = "Velmora.Model.Controller";

    // DataType comes from the unit name: Velmora.Clientes.Controller gives clientes.
    explicit TController(std::string_view unitName = kUnitName);
    virtual ~TController() = default;

    bool Success = true;
    std::int32_t Code = 200;
    std::string Message;
    std::string TimeStamp; // creation time, "mm/dd/yyyy hh:nn:ss" with the user's separators
    std::int32_t Count = 0;
    std::int32_t Offset = 0;
    std::int32_t Limit = 0;
    std::string DataType;
    TArrayModel Data;

    // Copies Data into the table; a plain controller has no table layout and fails.
    virtual void CollectionToDataSet(lumeto::memtable::MemTable& DataSet);
    // The model that one element of "data" fills.
    virtual std::unique_ptr<TModel> NewModel() const;
    // The fields in declaration order; descendants append theirs.
    virtual void VisitFields(FieldVisitor& visitor);

    std::string ToJsonString() const;
    // Fills the fields from a reply object by the same name rule.
    void FromJson(const lumeto::json::Value& reply);
};

// The time stamp of a controller created now, by the clock that tests can fix.
std::string controllerTimeStamp();

} // namespace velmora
