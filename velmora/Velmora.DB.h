#pragma once

#include "platform/format/FormatSettings.h"
#include "platform/http/HttpRequest.h"
#include "platform/json/JsonCheck.h"
#include "platform/json/JsonStream.h"
#include "platform/json/JsonValue.h"
#include "velmora/Velmora.Errors.h"
#include "velmora/Velmora.Model.Controller.h"
#include "velmora/Velmora.Request.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmora {

class TDB;

using TNotifyError =
    std::function<void(TDB& Sender, const std::string& ClassName, const std::string& ErrorMessage)>;
using TNotifyResponse = std::function<void(TDB& Sender, std::int32_t Count)>;
using TNotifyEvent = std::function<void(TDB& Sender)>;

// What one call of the client came to, as a value: the failure that went to
// OnError and how the reply read. The client keeps it until its next call.
struct TOutcome {
    enum class TBody {
        None,    // no reply was read (a failed request, or no call yet)
        Blank,   // empty or only white space
        NotJson, // text that is no JSON
        Json,    // an object (or the failure below says what it was)
    };

    std::string ClassName; // of the failure; empty when nothing failed
    std::string ErrorMessage;
    int HttpStatus = 0; // 0 when no reply came
    TBody Body = TBody::None;
    bool EmptyObject = false; // the reply was "{}"
    bool Refused = false;     // "success" false, or a "status" of 300 or more
    std::int64_t Status = 0;  // the envelope's "status" when it was read
    std::string Message;      // the envelope's "message" of a refusal
    // Why a body is not one whole JSON document ("veio incompleta..."), when known.
    std::string Fault;
    // A result set found no rows where the reply should hold them.
    bool RowsMissing = false;
    // The service could not be reached: no name, refused, no answer in time.
    bool Unreachable = false;

    bool Failed() const { return !ClassName.empty(); }
    // The call brought one whole reply that the service did not refuse: what
    // every load needs before it believes the data. Reason is empty then.
    bool Delivered() const {
        return !Failed() && Body == TBody::Json && !EmptyObject && !Refused && !RowsMissing;
    }
    // Why the call brought no data, in Portuguese; empty when it did. url
    // names the service when nothing came back, rows what was asked for.
    // At most a line (cut with "…"), without control characters.
    std::string Reason(std::string_view url, std::string_view rows = "os registros pedidos") const;
    // The same, whole within a bound, for where a user can read and copy it all.
    std::string Details(std::string_view url, std::string_view rows = "os registros pedidos") const;

private:
    std::string FullReason(std::string_view url, std::string_view rows) const;

public:
};

// The client of the data service: one authenticated HTTP request per
// operation, and the reading of the reply envelope. Transport and envelope
// failures do not throw: they go to OnError and LastOutcome, and the operation
// returns an empty object or none. Failure class names are those of
// platform/http/HttpRequest.h, plus EJSONException (a missing member),
// EConvertError (a member that is no integer) and EInvalidCast (a reply that is
// no object, a registered class that is no controller). Progress and
// cancellation belong to one request: an observer given to the call.
class TDB {
public:
    TDB(std::string URLBase, std::string AuthUser, std::string AuthPassword, std::string AuthRealm);
    ~TDB();
    TDB(const TDB&) = delete;
    TDB& operator=(const TDB&) = delete;

    std::string URLBase;          // without a trailing "/"
    std::int32_t TimeOut = 15000; // ms: connect time-out, longest wait for a byte, trickle window
    std::int32_t DataLimit = 0;   // count above which OnCancelled fires; 0: no limit
    bool BasicAuthorization = false;
    TNotifyError OnError;
    TNotifyResponse OnResponse;
    TNotifyEvent OnCancelled;
    // An extra CA bundle for HTTPS; empty uses the system's.
    std::string CAFile;
    // Where the password came from ("VELMORA_PASSWORD", "o arquivo de senha
    // '...'"): a refused login (401) names it, so the user knows what to fix.
    std::string PasswordSource;
    // How a large reply read in place is read in pieces (GetStream, ReadStream).
    lumeto::json::Pieces StreamPieces;

    // The last reply body that reached the reply reader: whole up to
    // kLastMessageLimit, else its first kLastMessageLimit bytes (cut before a
    // character that would not fit), so a reply of a million rows is not
    // kept for as long as the client lives.
    static constexpr std::size_t kLastMessageLimit = 4 << 20;
    const std::string& LastMessage() const { return FLastMessage; }
    // What the last call came to.
    const TOutcome& LastOutcome() const { return FOutcome; }
    // The "count" of the last successful reply.
    std::int32_t DataCount() const { return FDataCount; }

    // The reply, an empty object after a failure, or none when the body is not JSON.
    std::optional<lumeto::json::Value> Get(const std::string& Route, bool ToJson,
                                           lumeto::http::Observer* Observer = nullptr);
    // The reply's "data" array; an empty array when there is no reply.
    lumeto::json::Value Get(const std::string& Route, bool ToJson, bool OnlyData);
    // A controller filled from the reply, or none.
    std::unique_ptr<TController> Get(const std::string& Route, const std::string& ModelReturnName);
    std::unique_ptr<TController> Get(const std::string& Route, const char* ModelReturnName) {
        return Get(Route, std::string(ModelReturnName));
    }
    std::optional<lumeto::json::Value> Options(const std::string& Route, bool ToJson,
                                               lumeto::http::Observer* Observer = nullptr);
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
    // What the last call's message adds when it was a refused login (401):
    // where the password came from; empty otherwise.
    std::string LoginHint() const;
    // Writes LastMessage as lines ended by CR LF.
    void SaveToFile(const std::string& FileName) const;

    // Get(Route, ToJson) for a large reply: the same request, events and
    // envelope checks, but the reply is read in place, once, without a copy
    // of the body or a DOM of it. Read gets the reply (an empty object after a
    // failure, as Get gives); false without calling Read when the body is not
    // JSON. LastMessage holds the body once Read returns.
    bool GetStream(const std::string& Route,
                   lumeto::json::FunctionRef<void(lumeto::json::StreamDocument&)> Read,
                   lumeto::http::Observer* Observer = nullptr);
    // The reading alone, for a body in hand; an observer's arrived reads it
    // as the whole body that came, as GetStream's does.
    bool ReadStream(std::string Body,
                    lumeto::json::FunctionRef<void(lumeto::json::StreamDocument&)> Read,
                    lumeto::http::Observer* Observer = nullptr);

    // Sends one request the way every operation does (authorization, headers,
    // time-outs) and hands back the raw reply without reading it; for callers
    // that read a large body themselves. A failing status is judged by the
    // reading: without the service's envelope it is a failure.
    lumeto::http::Response Send(const std::string& Method, const std::string& Route,
                                const std::optional<std::string>& Body,
                                lumeto::http::Observer* Observer = nullptr);

private:
    friend class TResultSet; // marks rows it did not find in the reply
    struct Authenticator {
        std::string user;
        std::string password;
        std::string realm;
        std::string qop = "auth";
        std::uint32_t nonceCount = 0;
    };

    std::optional<lumeto::json::Value> Request(const std::string& Method, const std::string& Route,
                                               const std::optional<std::string>& Body,
                                               lumeto::http::Observer* Observer = nullptr);
    std::optional<lumeto::json::Value> ParseResponse(const std::string& Body);
    template <class Reply> void CheckEnvelope(Reply& R);
    Exception StatusFailure() const;
    void CheckStatus() const;
    // Arrived: the check of this body made while it arrived, if any.
    bool ReadBody(std::string Body,
                  lumeto::json::FunctionRef<void(lumeto::json::StreamDocument&)> Read,
                  lumeto::json::ArrivingCheck* Arrived = nullptr);
    std::unique_ptr<TController> JsonToController(const std::optional<lumeto::json::Value>& Reply,
                                                  const std::string& ModelName);
    std::string RemoveDataAttributes(const std::string& Source,
                                     const std::vector<std::string>& AIgnoreDataAttributes);
    std::optional<lumeto::json::Value> Fetch(const std::string& Method, const std::string& Route,
                                             lumeto::http::Observer* Observer = nullptr);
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
    // Keeps a body as LastMessage, bounded by kLastMessageLimit; a larger
    // one is freed here.
    void KeepLastMessage(std::string Body);

    Authenticator FAuth;
    std::string FLastMessage;
    // Gives a large body back to the system: tens of milliseconds for a
    // reply of a million rows, which the rows need not wait for.
    std::thread FReleasing;
    TOutcome FOutcome;
    std::int32_t FDataCount = 0;
};

// Reads one field of a row. FieldName is a path: member names joined by "."
// and array positions "[n]"; a plain member name is the common case. A
// missing field fails with "Value '%s' not found"; a value of the wrong kind
// with "Conversion from %0:s to %1:s is not supported".
class TValue {
public:
    TValue(lumeto::json::Value ARecord, std::string FieldName);

    const std::string& FieldName() const { return FFieldName; }
    // The value the path leads to.
    lumeto::json::Value Found() const;

    // A string's text, a number's text with "." as sent, "true"/"false", "" for null.
    std::string AsString() const;
    // An integral string or number; true/false give 1/0.
    std::int32_t AsInteger() const;
    // "." is the decimal separator whatever the user's locale; true/false give 1/0.
    double AsFloat() const;
    // ISO 8601 text ("2018-10-01", "2018-10-01T14:05:09.250-03:00"), as UTC.
    lumeto::DateDays AsDate() const;
    lumeto::TimeMs AsTime() const;
    lumeto::DateTimeMs AsDateTime() const;

private:
    lumeto::json::Value FRecord;
    std::string FFieldName;
};

// The rows of one reply, walked with a 1-based record position (-1 until the
// first read). The rows are the array that the member ModelName of "data"
// holds, or its first member when ModelName is empty.
class TResultSet {
public:
    // An empty set over DB. Sets DB.TimeOut to 600000: long replies need it,
    // and the change stays on that shared client.
    static std::unique_ptr<TResultSet> CreateLoaded(TDB& DB);
    // A set over a reply in hand (no client); runs LoadData.
    explicit TResultSet(const std::optional<lumeto::json::Value>& Response);
    ~TResultSet();
    TResultSet(const TResultSet&) = delete;
    TResultSet& operator=(const TResultSet&) = delete;

    std::string ModelName;

    // Replaces the reply, rows and attributes; its failures reach the caller.
    void LoadData(const std::optional<lumeto::json::Value>& Response);
    // DB.Get(Route, True) then LoadData; True when the reply is not empty and
    // its "success" is true. Never throws: any failure gives False, and rows
    // that the reply should hold and does not are told in DB.LastOutcome.
    bool Get(const std::string& Route, lumeto::http::Observer* Observer = nullptr);
    bool Options(const std::string& Route);

    std::int32_t Count() const { return FCount; }
    std::int32_t RecNo() const { return FRecNo; }
    void First() { FRecNo = 1; }
    void Last() { FRecNo = FCount; }
    void Next() { ++FRecNo; }
    void Prior() { --FRecNo; }
    bool Bof() const { return FRecNo < 0; }
    bool Eof() const { return FRecNo > FCount; }

    // A reader of that field of the current row; positions on row 1 first
    // when not yet positioned. Outside rows 1..Count it fails.
    TValue FieldByName(const std::string& FieldName);
    // The current row itself, positioned as FieldByName does.
    lumeto::json::Value Row();

    // Member names of the first row in its order; later rows are not looked at.
    const std::vector<std::string>& Attributes() const { return FAttributes; }
    // The reply loaded last; none before a load or after none was loaded.
    const std::optional<lumeto::json::Value>& Response() const { return FResponse; }

private:
    struct TRows;
    explicit TResultSet(TDB* DB);
    bool Load(const std::optional<lumeto::json::Value>& Reply);

    std::int32_t FRecNo = -1;
    std::optional<lumeto::json::Value> FResponse;
    std::unique_ptr<TRows> FRows;
    std::int32_t FCount = 0;
    TDB* FDB = nullptr;
    std::vector<std::string> FAttributes;
};

// First character to upper case when it is a-z, the rest to lower case.
std::string Capitalize(const std::string& S);

} // namespace velmora
