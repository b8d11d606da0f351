#pragma once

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

// An object that is not of the class the caller needs; what says which.
inline Exception invalidCast(const std::string& what) {
    return Exception("EInvalidCast", "Conversão de tipo inválida: " + what);
}

inline Exception replyNotAnObject() {
    return invalidCast("a resposta do serviço não é um objeto JSON");
}

} // namespace velmora
