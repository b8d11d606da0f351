#pragma once

#include "platform/json/JsonError.h"

#include <stdexcept>
#include <string>

namespace velmora {

// A failure of the client layer; className() is what the error event receives.
class Exception : public std::runtime_error {
public:
    Exception(std::string className, const std::string& message)
        : std::runtime_error(message), className_(std::move(className)) {}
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
