#pragma once

#include "platform/format/ServiceText.h"
#include "platform/json/JsonError.h"

#include <stdexcept>
#include <string>

namespace velmora {

// A failure of the client layer; className() is what the error event
// receives. details: the whole text when the message is cut short.
class Exception : public lumeto::text::DetailedError {
public:
    Exception(std::string className, const std::string& message, std::string details = {})
        : DetailedError(message, std::move(details)), className_(std::move(className)) {}
    const std::string& className() const noexcept { return className_; }

private:
    std::string className_;
};

// The class name a failure goes to the error event and outcomes with.
inline std::string classNameOf(const std::exception& e) {
    if (const auto* v = dynamic_cast<const Exception*>(&e))
        return v->className();
    if (const auto* j = dynamic_cast<const lumeto::json::Error*>(&e))
        return j->className();
    return "Exception";
}

// An object that is not of the class the caller needs; what says which.
inline Exception invalidCast(const std::string& what) {
    return Exception("EInvalidCast", "Conversão de tipo inválida: " + what);
}

inline Exception replyNotAnObject() {
    return invalidCast("a resposta do serviço não é um objeto JSON");
}

} // namespace velmora
