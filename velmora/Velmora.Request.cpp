/*
 * Writes a request body as JSON through the shared field visitor.
 */
#include "velmora/Velmora.Request.h"

namespace velmora {

std::string TRequest::ToJsonString() const {
    auto* self = const_cast<TRequest*>(this); // writing visits without changing
    return fieldsToJson([self](FieldVisitor& v) {
               v.field("FMessage", self->Message);
               // Writing creates no models, so no factory is needed.
               v.field("FData", self->Data, nullptr);
           })
        .toJson();
}

} // namespace velmora
