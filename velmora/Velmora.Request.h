#pragma once

#include "velmora/Velmora.Model.h"

#include <string>

namespace velmora {

// The typed form of a request body: the source of Post, Patch and Put.
class TRequest {
public:
    TRequest() = default;
    TRequest(TRequest&&) = default;
    TRequest& operator=(TRequest&&) = default;
    virtual ~TRequest() = default;

    std::string Message;
    TArrayModel Data;

    std::string ToJsonString() const;
};

} // namespace velmora
