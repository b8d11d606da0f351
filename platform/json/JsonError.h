#pragma once

#include <stdexcept>
#include <string>

namespace lumeto::json {

// A failure of the JSON reader: a missing value, a value of the wrong kind or a
// text that is not JSON. className() names the failure as the client reports
// it through its error event.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, std::string className = "EJSONException")
        : std::runtime_error(message), className_(std::move(className)) {}
    ~Error() override;
    Error(const Error&) = default;
    Error& operator=(const Error&) = default;
    const std::string& className() const noexcept { return className_; }

private:
    std::string className_;
};

// "Value 'name' not found".
Error notFound(std::string_view name);
// "Conversion from <kind> to <type> is not supported".
Error unsupportedConversion(std::string_view kind, std::string_view type);

} // namespace lumeto::json
