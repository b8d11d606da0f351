#pragma once

#include "platform/http/HttpRequest.h"
#include "platform/json/JsonValue.h"
#include "velmora/Velmora.Errors.h"
#include "velmora/Velmora.Model.Controller.h"
#include "velmora/Velmora.Request.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class TDB;

using TNotifyError =
    std::function<void(TDB& Sender, const std::string& ClassName, const std::string& ErrorMessage)>;
using TNotifyResponse = std::function<void(TDB& Sender, std::int32_t Count)>;
using TNotifyEvent = std::function<void(TDB& Sender)>;

// The client of the data service: one authenticated HTTP request per
// operation, and the reading of the reply envelope. Transport and envelope
// failures do not throw: they go to OnError and the operation returns an
// empty object or none. Failure class names are those of
// platform/http/HttpRequest.h, plus EJSONException (a missing member),
// EConvertError (a member that is no integer) and EInvalidCast (a reply that is
// no object, a registered class that is no controller).
class TDB {
public:
    TDB(std::string URLBase, std::string AuthUser, std::string AuthPassword, std::string AuthRealm);
    TDB(const TDB&) = delete;
    TDB& operator=(const TDB&) = delete;

    std::string URLBase;          // without a trailing "/"
    std::int32_t TimeOut = 15000; // ms: connect time-out and longest wait for a byte
    std::int32_t DataLimit = 0;   // count above which OnCancelled fires; 0: no limit
    bool BasicAuthorization = false;
    TNotifyError OnError;
    TNotifyResponse OnResponse;
    TNotifyEvent OnCancelled;
    // An extra CA bundle for HTTPS; empty uses the system's.
    std::string CAFile;
    // Called while a reply arrives; returning false cancels the request.
    lumeto::http::Progress OnProgress;

    // The last reply body that reached the reply reader.
    const std::string& LastMessage() const { return FLastMessage; }
    // The "count" of the last successful reply.
    std::int32_t DataCount() const { return FDataCount; }

    // The reply, an empty object after a failure, or none when the body is not JSON.
    std::optional<lumeto::json::Value> Get(const std::string& Route, bool ToJson);
    // The reply's "data" array; an empty array when there is no reply.
    lumeto::json::Value Get(const std::string& Route, bool ToJson, bool OnlyData);
    // A controller filled from the reply, or none.
    std::unique_ptr<TController> Get(const std::string& Route, const std::string& ModelReturnName);
    std::unique_ptr<TController> Get(const std::string& Route, const char* ModelReturnName) {
        return Get(Route, std::string(ModelReturnName));
    }
    std::optional<lumeto::json::Value> Options(const std::string& Route, bool ToJson);
    lumeto::json::Value Options(const std::string& Route, bool ToJson, bool OnlyData);
    std::unique_ptr<TController> Options(const std::string& Route,
                                         const std::string& ModelReturnName);
    std::unique_ptr<TController> Options(const std::string& Route, const char* ModelReturnName) {
        return Options(Route, std::string(ModelReturnName));
    }

    // The request's "data" elements are sent without the ignored members.
    std::unique_ptr<TController> Post(const std::string& Route, const TRequest& ARequest,
                                      const std::vector<std::string>& AIgnoreDataAttributes);
    std::unique_ptr<TController> Patch(const std::string& Route, const TRequest& ARequest,
                                       const std::vector<std::string>& AIgnoreDataAttributes);
    std::unique_ptr<TController> Put(const std::string& Route, const TRequest& ARequest,
                                     const std::vector<std::string>& AIgnoreDataAttributes);
    // ARequest is JSON text with a "data" array, or blank for an empty body.
    std::optional<lumeto::json::Value> Post(const std::string& Route, const std::string& ARequest,
                                            bool& AResult);
    std::optional<lumeto::json::Value> Patch(const std::string& Route, const std::string& ARequest,
                                             bool& AResult);
    std::unique_ptr<TController> Delete(const std::string& Route);
    std::optional<lumeto::json::Value> Delete(const std::string& Route, bool& AResult);

    // The "Authorization" value for a request; each Digest value counts one
    // more on the nonce counter.
    std::string GetAuthentication(const std::string& URI, const std::string& Method,
                                  bool BasicAuthorization);
    static bool IsEmptyJSON(const std::optional<lumeto::json::Value>& JSON);
    // Writes LastMessage as lines ended by CR LF.
    void SaveToFile(const std::string& FileName) const;

    // Sends one request the way every operation does (authorization, headers,
    // time-outs) and hands back the raw reply without reading it; for callers
    // that read a large body themselves.
    lumeto::http::Response Send(const std::string& Method, const std::string& Route,
                                const std::optional<std::string>& Body);

private:
    struct Authenticator {
        std::string user;
        std::string password;
        std::string realm;
        std::string qop = "auth";
        std::uint32_t nonceCount = 0;
    };

    std::optional<lumeto::json::Value> Request(const std::string& Method, const std::string& Route,
                                               const std::optional<std::string>& Body);
    std::optional<lumeto::json::Value> ParseResponse(const std::string& Body);
    std::unique_ptr<TController> JsonToController(const std::optional<lumeto::json::Value>& Reply,
                                                  const std::string& ModelName);
    std::string RemoveDataAttributes(const std::string& Source,
                                     const std::vector<std::string>& AIgnoreDataAttributes);
    std::optional<lumeto::json::Value> Fetch(const std::string& Method, const std::string& Route);
    lumeto::json::Value FetchData(const std::string& Method, const std::string& Route);
    std::unique_ptr<TController> FetchController(const std::string& Method,
                                                 const std::string& Route,
                                                 const std::string& ModelReturnName);
    std::unique_ptr<TController> SendModel(const std::string& Method, const std::string& Route,
                                           const TRequest& ARequest,
                                           const std::vector<std::string>& AIgnoreDataAttributes);
    std::optional<lumeto::json::Value> SendText(const std::string& Method, const std::string& Route,
                                                const std::string& ARequest, bool& AResult);
    void ReportError(const std::exception& e);

    Authenticator FAuth;
    std::string FLastMessage;
    std::int32_t FDataCount = 0;
};

// First character to upper case when it is a-z, the rest to lower case.
std::string Capitalize(const std::string& S);

} // namespace velmora
