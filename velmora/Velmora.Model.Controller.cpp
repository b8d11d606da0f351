/*
 * Fills and writes a reply envelope through one field list, VisitFields, which both ToJsonString
 * and FromJson run with a different visitor. The constructor sets the time stamp and derives the
 * data type from the unit name.
 */
#include "velmora/Velmora.Model.Controller.h"

#include "platform/format/FormatSettings.h"
#include "platform/format/Text.h"
#include "velmora/Velmora.Errors.h"

#include <cstdio>

namespace velmora {

std::string controllerTimeStamp() {
    const lumeto::DateParts p = lumeto::Clock::now();
    const auto& fs = lumeto::FormatSettings::current();
    char buf[64];
    // The month comes first whatever the user's date order; the settings supply just the
    // separators.
    std::snprintf(buf, sizeof buf, "%02d%c%02d%c%04d %02d%c%02d%c%02d", p.month, fs.dateSeparator,
                  p.day, fs.dateSeparator, p.year, p.hour, fs.timeSeparator, p.minute,
                  fs.timeSeparator, p.second);
    return buf;
}

TController::TController(std::string_view unitName) : TimeStamp(controllerTimeStamp()) {
    // The text between the first and second dot counts: "Velmora.Model.Controller" gives "model".
    // Without a dot DataType stays empty.
    const auto dot = unitName.find('.');
    if (dot != std::string_view::npos) {
        std::string_view second = unitName.substr(dot + 1);
        second = second.substr(0, second.find('.'));
        DataType += lumeto::text::lowerAscii(second);
    }
}

void TController::CollectionToDataSet(lumeto::memtable::MemTable&) {
    throw Exception("EAbstractError", "Abstract Error");
}

std::unique_ptr<TModel> TController::NewModel() const {
    return std::make_unique<TModel>();
}

void TController::VisitFields(FieldVisitor& v) {
    v.field("FSuccess", Success);
    v.field("FCode", Code);
    v.field("FMessage", Message);
    v.field("FTimeStamp", TimeStamp);
    v.field("FCount", Count);
    v.field("FOffset", Offset);
    v.field("FLimit", Limit);
    v.field("FDataType", DataType);
    // The factory calls the virtual NewModel for each object read, so a derived controller decides
    // the element type without listing this field again.
    v.field("FData", Data, [this] { return NewModel(); });
}

std::string TController::ToJsonString() const {
    auto* self = const_cast<TController*>(this); // writing visits without changing
    return fieldsToJson([self](FieldVisitor& v) { self->VisitFields(v); }).toJson();
}

void TController::FromJson(const lumeto::json::Value& reply) {
    fieldsFromJson(reply, [this](FieldVisitor& v) { VisitFields(v); });
}

} // namespace velmora
