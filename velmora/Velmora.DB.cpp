/*
 * Sends authenticated HTTP requests to a JSON service and turns each reply into a JSON value, a
 * controller or a document read in place. Send resets FOutcome and performs the request; the body
 * then goes through ParseResponse, which builds a DOM, or ReadBody, which streams it, and both
 * judge a parsed body in CheckEnvelope. The inner steps throw, while Fetch, SendModel, SendText,
 * Delete and ReadBody catch and hand the failure to ReportError, which fills FOutcome and fires
 * OnError. FOutcome, FLastMessage and FDataCount belong to the client and not to a call, so a
 * caller reads them before it makes the next request.
 */
#include "velmora/Velmora.DB.h"

#include "platform/crypto/Digest.h"
#include "platform/file/AtomicFile.h"
#include "platform/format/FormatSettings.h"
#include "platform/format/ServiceText.h"
#include "platform/format/Text.h"
#include "platform/http/Charset.h"
#include "platform/http/Failures.h"
#include "platform/json/JsonCheck.h"
#include "platform/json/JsonNode.h"
#include "velmora/Velmora.Errors.h"
#include "velmora/Velmora.Registry.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace velmora {

namespace json = lumeto::json;
namespace http = lumeto::http;

namespace {

// Statuses whose body Get returns instead of failing.
std::vector<int> getPassThrough() {
    // Both ends of each range count: 300-307, 400-417 and 500-505, so 308, 422 or 429 are not in
    // the list. Send sets it for GET alone; CheckEnvelope then decides whether such a body is the
    // service's own refusal or a bare status failure.
    std::vector<int> codes;
    for (int c = 300; c <= 307; ++c)
        codes.push_back(c);
    for (int c = 400; c <= 417; ++c)
        codes.push_back(c);
    for (int c = 500; c <= 505; ++c)
        codes.push_back(c);
    return codes;
}

using lumeto::text::isBlank;

// For members that must be there: a missing one throws, so call it where a failure is caught.
std::string textOf(const json::Value& reply, std::string_view member) {
    return reply.at(member).text();
}

} // namespace

// Lowers the whole text before raising the first character, so "CLIENTE" and "cliente" both give
// "Cliente", and "ORDER_ITEM" gives "Order_item". JsonToController builds a registry key from the
// result, so a change here changes which classes are found.
std::string Capitalize(const std::string& S) {
    std::string out = lumeto::text::lowerAscii(S);
    if (!out.empty())
        out.front() = lumeto::text::upperAscii(out.front());
    return out;
}

TDB::TDB(std::string URLBase_, std::string AuthUser, std::string AuthPassword,
         std::string AuthRealm)
    : URLBase(std::move(URLBase_)) {
    FAuth.user = std::move(AuthUser);
    FAuth.password = std::move(AuthPassword);
    FAuth.realm = std::move(AuthRealm);
}

TDB::~TDB() {
    // Destroying a std::thread that is still joinable ends the program, so a release still running
    // is waited for.
    if (FReleasing.joinable())
        FReleasing.join();
}

std::string TDB::GetAuthentication(const std::string& URI, const std::string& Method, bool Basic) {
    if (Basic)
        return "Basic " + lumeto::crypto::base64Encode(FAuth.user + ":" + FAuth.password);
    // Without a user there is nothing to compute a digest from: the bare scheme name goes out and
    // the nonce counter stays as it is.
    if (FAuth.user.empty())
        return "Digest";
    // Eight hex digits and the closing zero. The counter is read before it grows, so the first
    // digest carries 00000000 and the eleventh 0000000a.
    char nc[9];
    std::snprintf(nc, sizeof nc, "%08x", FAuth.nonceCount++);
    const auto& fs = lumeto::FormatSettings::current();
    const std::string cnonce =
        lumeto::crypto::md5Hex(fs.formatDateTime(lumeto::toDateTimeMs(lumeto::Clock::now())));
    // The server recomputes the response from the header's own fields, so the realm, uri, nc,
    // cnonce and qop hashed here must be the same text as those written into the header below.
    lumeto::crypto::DigestInput in;
    in.user = FAuth.user;
    in.realm = FAuth.realm;
    in.password = FAuth.password;
    in.method = Method;
    in.uri = URI;
    in.nonce = "";
    in.nc = nc;
    in.cnonce = cnonce;
    in.qop = FAuth.qop;
    return "Digest username=\"" + FAuth.user + "\", realm=\"" + FAuth.realm +
           "\", nonce=\"\", algorithm=\"MD5\", uri=\"" + URI + "\", qop=\"" + FAuth.qop +
           "\", nc=" + nc + ", cnonce=\"" + cnonce + "\", response=\"" +
           lumeto::crypto::digestResponse(in) + "\"";
}

std::string TOutcome::Reason(std::string_view url, std::string_view rows) const {
    // Messages quote the service; none may paint on a terminal or fill a window.
    return lumeto::text::inertText(FullReason(url, rows), lumeto::text::kShortText);
}

std::string TOutcome::Details(std::string_view url, std::string_view rows) const {
    return lumeto::text::inertText(FullReason(url, rows), lumeto::text::kLongText);
}

// The first test that holds gives the reason, so their order is their precedence: a reported
// failure, an unusable body, a refusal, missing rows. The tests mirror Delivered; a new condition
// there needs its text here, or Reason would be empty for a call that brought nothing.
std::string TOutcome::FullReason(std::string_view url, std::string_view rows) const {
    if (Failed())
        return ErrorMessage;
    switch (Body) {
    case TBody::None:
    case TBody::Blank:
        return "sem resposta do serviço em " + std::string(url);
    case TBody::NotJson:
        if (!Fault.empty())
            return "a resposta do serviço não é JSON: " + Fault;
        return "a resposta do serviço não é JSON";
    case TBody::Json:
        break;
    }
    // CheckEnvelope stops at an empty object before it reads a message or a status, so there is
    // nothing more exact to quote.
    if (EmptyObject)
        return "o serviço recusou a consulta";
    if (Refused) {
        if (!Message.empty())
            return Message;
        // Status is still 0 when "success" was false, because CheckEnvelope refuses before it
        // reads "status". The number therefore appears for a reply such as "success" true with
        // "status" 404 and no message.
        if (Status >= 300)
            return "o serviço respondeu com o status " + std::to_string(Status);
        return "o serviço recusou a consulta";
    }
    if (RowsMissing)
        return "a resposta do serviço não traz " + std::string(rows);
    return {};
}

http::Response TDB::Send(const std::string& Method, const std::string& Route,
                         const std::optional<std::string>& Body, http::Observer* Observer) {
    // Nothing of the previous call may show in LastOutcome. FLastMessage and FDataCount are not
    // reset, so after a failed request they still tell of an earlier reply.
    FOutcome = TOutcome{};
    http::Request r;
    r.method = Method;
    r.url = URLBase + "/" + Route;
    r.headers = {{"Authorization", GetAuthentication(Route, Method, BasicAuthorization)},
                 {"Content-Type", "application/json"},
                 {"Content-Encoding", "utf-8"}};
    r.connectTimeoutMs = TimeOut;
    r.readTimeoutMs = TimeOut;
    r.body = Body;
    if (Method == "GET")
        r.passThrough = getPassThrough();
    r.caFile = CAFile;
    // Replies are JSON, which travels about a tenth of its size compressed.
    r.compressed = true;
    r.observer = Observer;
    http::Response res = http::perform(r);
    // Copied even when the request failed: StatusFailure and LoginHint read the status from
    // FOutcome, not from the response.
    FOutcome.HttpStatus = res.status;
    FOutcome.Unreachable = res.error && res.error->unreachable;
    return res;
}

// A failing status whose body is not the service's envelope tells the reader
// nothing: the failure says what the status means instead. The reading of the
// body calls it once it knows the body is no envelope.
Exception TDB::StatusFailure() const {
    return Exception(http::kHttpError,
                     http::statusFailure(FOutcome.HttpStatus, http::addressOf(URLBase)));
}

// The readers set FOutcome.Body before they call this, so the outcome still tells how the body
// read when it throws.
void TDB::CheckStatus() const {
    if (FOutcome.HttpStatus >= 300)
        throw StatusFailure();
}

std::optional<json::Value> TDB::Request(const std::string& Method, const std::string& Route,
                                        const std::optional<std::string>& Body,
                                        http::Observer* Observer) {
    const http::Response res = Send(Method, Route, Body, Observer);
    // Thrown before the body is looked at, so LastMessage keeps the earlier body after a transport
    // failure. The methods that call Request catch this and report it.
    if (res.error)
        throw Exception(res.error->className, res.error->message);
    return ParseResponse(res.body);
}

namespace {

// Below this, giving a body back costs less than a thread.
constexpr std::size_t kReleaseBeside = 32 << 20;

} // namespace

void TDB::KeepLastMessage(std::string Body) {
    if (Body.size() <= kLastMessageLimit) {
        FLastMessage = std::move(Body);
        return;
    }
    // A fresh string, so the large buffer goes with Body. Cut before a
    // UTF-8 continuation byte: the prefix stays whole characters.
    std::size_t keep = kLastMessageLimit;
    // Continuation bytes have the form 10xxxxxx, which the mask 0xC0 turns into 0x80. If a
    // two-byte character starts at 4194303, Body[4194304] is its second byte, so keep steps back
    // to 4194303 and the whole character is left out. Body[keep] exists because Body is longer
    // than the limit.
    while (keep > 0 && (static_cast<unsigned char>(Body[keep]) & 0xC0) == 0x80)
        --keep;
    FLastMessage = std::string(Body, 0, keep);
    // A body above the 4 MiB limit but below 32 MiB is freed on this thread when the parameter
    // goes out of scope.
    if (Body.size() < kReleaseBeside)
        return;
    // Assigning to a joinable std::thread ends the program, so the earlier release must finish
    // first. At most one release runs at a time for a client.
    if (FReleasing.joinable())
        FReleasing.join();
    try {
        // The closure takes the buffer over and the swap with an empty temporary frees it on the
        // new thread; mutable is needed because the swap changes the captured string.
        FReleasing = std::thread([Body = std::move(Body)]() mutable { std::string().swap(Body); });
    } catch (const std::system_error&) {
        // No thread to be had: Body goes here.
    }
}

std::optional<json::Value> TDB::ParseResponse(const std::string& Body) {
    // Stored before parsing, so LastMessage shows the body even when it turns out not to be JSON.
    // Of a larger body only one byte beyond the limit is copied: enough for KeepLastMessage to see
    // that it is too long and to examine the byte after the cut.
    if (Body.size() <= kLastMessageLimit)
        FLastMessage = Body;
    else
        KeepLastMessage(Body.substr(0, kLastMessageLimit + 1));
    // A blank body under a status below 300 counts as an empty object; from 300 on CheckStatus
    // throws instead.
    if (isBlank(Body)) {
        FOutcome.Body = TOutcome::TBody::Blank;
        CheckStatus();
        return json::Value::emptyObject();
    }
    // Parsed as Unicode, so accented names reach the caller intact. Only a
    // whole document counts: the parser alone would let a few faults pass.
    auto fault = json::wholeFault(Body);
    auto reply = fault ? std::nullopt : json::Value::tryParse(Body);
    if (!reply) {
        FOutcome.Body = TOutcome::TBody::NotJson;
        // When the whole check found no fault but the parser still gave nothing, Fault stays empty
        // and FullReason uses its shorter text.
        FOutcome.Fault = fault.value_or("");
        CheckStatus();
        return std::nullopt;
    }
    FOutcome.Body = TOutcome::TBody::Json;
    CheckEnvelope(*reply);
    // A refusal does not throw: the reply comes back as it is, with Refused set in the outcome, so
    // a returned value alone does not mean success.
    return reply;
}

// The one reading of the envelope, for a parsed reply and for one read in
// place: what it says goes to LastOutcome and the events.
template <class Reply> void TDB::CheckEnvelope(Reply& R) {
    // Under a failing HTTP status only an object with "success" counts as the envelope. A 502 with
    // {"error":"x"} throws the status failure, while a 404 with "success" false and a "message"
    // goes on to the refusal below and keeps the service's own words.
    if (FOutcome.HttpStatus >= 300 && (R.kind() != json::Kind::Object || !R.get("success")))
        CheckStatus();
    if (R.kind() != json::Kind::Object)
        throw replyNotAnObject();
    if (R.isEmptyObject()) {
        FOutcome.EmptyObject = true;
        return;
    }
    // The hint is added after the message is cut to its bound, so a long message cannot push it
    // out.
    const auto refused = [&] {
        FOutcome.Refused = true;
        // Kept bounded and inert: it may be huge and hold anything.
        if (const auto message = R.get("message"))
            FOutcome.Message =
                lumeto::text::inertText(message->text(), lumeto::text::kLongText) + LoginHint();
    };
    // The member is required: an object without "success" fails here instead of passing for an
    // accepted reply.
    if (R.at("success").text() == "false")
        return refused();
    FOutcome.Status = R.at("status").asInt32();
    if (FOutcome.Status >= 300)
        return refused();
    // Reached only by an accepted reply, so a refused one leaves DataCount at its earlier value
    // and fires neither event.
    FDataCount = R.at("count").asInt32();
    if (OnResponse)
        OnResponse(*this, FDataCount);
    // The count must exceed the limit: with DataLimit 100, a count of 100 passes quietly and 101
    // fires. The event only notifies; the reply is still handed to the caller.
    if (DataLimit > 0 && FDataCount > DataLimit && OnCancelled)
        OnCancelled(*this);
}

namespace {

// Checks the body as it arrives, so that only its last piece is left to
// check once it is whole, and hands everything on to the caller's observer.
class CheckWhileArriving : public http::Observer {
public:
    // inner may be null. It is not owned and must outlive this object.
    explicit CheckWhileArriving(http::Observer* inner) : inner_(inner) {}
    bool progress(std::int64_t received, std::int64_t expected) override {
        return inner_ ? inner_->progress(received, expected) : true;
    }
    void arrived(std::string_view body) override {
        if (!inner_) {
            check.feed(body);
            return;
        }
        // The caller's reader reads the same piece meanwhile; the check is
        // done before the body may grow and move.
        check.feedBeside(body);
        // The destructor waits even when the inner observer throws, so the check running beside it
        // never goes on reading a piece that the caller has already let go.
        struct Wait {
            json::ArrivingCheck& check;
            ~Wait() { check.wait(); }
        } wait{check};
        inner_->arrived(body);
    }
    // Public because GetStream and ReadStream hand its address to ReadBody, which finishes the
    // check on the whole body.
    json::ArrivingCheck check;

private:
    http::Observer* inner_;
};

} // namespace

bool TDB::ReadStream(std::string Body, json::FunctionRef<void(json::StreamDocument&)> Read,
                     http::Observer* Observer) {
    // No request was made, so HttpStatus stays 0 and the status tests in ReadBody and
    // CheckEnvelope do not apply.
    FOutcome = TOutcome{};
    if (!Observer)
        return ReadBody(std::move(Body), Read);
    // As a reply that arrived in one piece: the observer's reader and the
    // check read it side by side.
    CheckWhileArriving checking(Observer);
    // Returns only once the side check is done with this piece, which is why Body may be moved on
    // the next line.
    checking.arrived(Body);
    return ReadBody(std::move(Body), Read, &checking.check);
}

// Gives false, without calling Read, only when the body is not JSON and the status is below 300.
// On the other paths Read is called once, with "{}" in place of a reply that failed.
bool TDB::ReadBody(std::string Body, json::FunctionRef<void(json::StreamDocument&)> Read,
                   json::ArrivingCheck* Arrived) {
    if (isBlank(Body)) {
        KeepLastMessage(std::move(Body));
        FOutcome.Body = TOutcome::TBody::Blank;
        // Reported here rather than thrown, since GetStream and ReadStream have no catch of their
        // own.
        if (FOutcome.HttpStatus >= 300)
            ReportError(StatusFailure());
        json::StreamDocument empty("{}");
        Read(empty);
        return true;
    }
    // Declared before keep: locals are destroyed in reverse order, so keep's destructor still
    // finds the document and can take the body out of it.
    std::optional<json::StreamDocument> reply;
    // The body goes back to LastMessage however the reading ends.
    struct Keep {
        std::optional<json::StreamDocument>& reply;
        TDB& db;
        ~Keep() {
            if (reply)
                db.KeepLastMessage(reply->release());
        }
    } keep{reply, *this};
    // The stream reader reads only what it needs, so the text is checked
    // whole first: a cut, trailing bytes or an invalid text further on would
    // pass unseen. Most of it was checked while it arrived.
    if (auto fault = Arrived ? Arrived->finish(Body) : json::wholeFault(Body)) {
        // No document owns the body yet, so keep would find nothing to store.
        KeepLastMessage(std::move(Body));
        FOutcome.Body = TOutcome::TBody::NotJson;
        FOutcome.Fault = std::move(*fault);
        if (FOutcome.HttpStatus < 300)
            return false;
        ReportError(StatusFailure());
        json::StreamDocument empty("{}");
        Read(empty);
        return true;
    }
    try {
        // From here the document owns the text, and LastMessage can get it only through release.
        reply.emplace(std::move(Body), StreamPieces);
        FOutcome.Body = TOutcome::TBody::Json;
        CheckEnvelope(*reply);
    } catch (const json::SyntaxError&) {
        // What the envelope seemed to say before the text broke does not count.
        const int status = FOutcome.HttpStatus;
        // The status is carried over the reset because StatusFailure and LoginHint still need it.
        FOutcome = TOutcome{};
        FOutcome.HttpStatus = status;
        FOutcome.Body = TOutcome::TBody::NotJson;
        if (status < 300)
            return false; // not JSON, as Get's parse finds it
        ReportError(StatusFailure());
        // The constructor itself may have thrown, which leaves reply empty.
        if (reply) {
            KeepLastMessage(reply->release());
            // Emptied so that keep does not store the body a second time.
            reply.reset();
        }
        json::StreamDocument empty("{}");
        Read(empty);
        return true;
    } catch (const std::exception& e) {
        // Takes what CheckEnvelope throws for well-formed text: a reply that is no object, a
        // missing member, or a failing status without the envelope.
        ReportError(e);
        KeepLastMessage(reply->release());
        reply.reset();
        json::StreamDocument empty("{}");
        Read(empty);
        return true;
    }
    // Outside the try block, so what Read throws reaches the caller and is not reported as a
    // failure of the service; keep stores the body even then.
    Read(*reply);
    return true;
}

bool TDB::GetStream(const std::string& Route, json::FunctionRef<void(json::StreamDocument&)> Read,
                    http::Observer* Observer) {
    // Lives until ReadBody returns, because the pointer passed on below leads into it.
    CheckWhileArriving checking(Observer);
    http::Response res = Send("GET", Route, std::nullopt, &checking);
    // No body was read, so LastMessage is left alone; Read still gets its one call.
    if (res.error) {
        ReportError(Exception(res.error->className, res.error->message));
        json::StreamDocument empty("{}");
        Read(empty);
        return true;
    }
    // What arrived is the body only when no charset decoding rewrote it;
    // decoding leaves a whole UTF-8 document as it came.
    const std::string charset = http::charsetOf(res.contentType);
    // With iso-8859-1, say, the checked pieces are not the decoded text that ReadBody gets, so it
    // receives no check and examines the whole body itself.
    const bool asSent = charset.empty() || charset == "utf-8" || charset == "utf8";
    return ReadBody(std::move(res.body), Read, asSent ? &checking.check : nullptr);
}

std::unique_ptr<TController> TDB::JsonToController(const std::optional<json::Value>& Reply,
                                                   const std::string& ModelName) {
    const json::Value reply = Reply ? *Reply : json::Value::emptyObject();
    std::string name = ModelName;
    // Only a name taken from "datatype" is capitalized; the caller's own must already match the
    // registry. A "datatype" of "CLIENTE" leads to
    // "Velmora.Cliente.Controller.TClienteController".
    if (name.empty()) {
        const auto datatype = reply.get("datatype");
        if (!datatype || datatype->text().empty())
            throw json::notFound("datatype");
        name = Capitalize(datatype->text());
    }
    const std::string className = "Velmora." + name + ".Controller.T" + name + "Controller";
    std::unique_ptr<TController> controller;
    // An unregistered class is no error: a plain TController takes the reply. Only a registered
    // class that cannot make a controller fails.
    if (const auto* entry = ClassRegistry::find(className)) {
        if (!entry->makeController)
            throw invalidCast("a classe " + className + " não é um controlador");
        controller = entry->makeController();
    } else {
        controller = std::make_unique<TController>();
    }
    controller->FromJson(reply);
    return controller;
}

// Rebuilds the request text with the named members taken out of each "data" element. Ignoring "id"
// turns {"data":[{"id":1,"nome":"A"}]} into {"data":[{"nome":"A"}]}. Names are removed from the
// element itself, not from objects nested in it. Throws when the text is no object, or "data" is
// missing, no array, or holds something other than objects.
std::string TDB::RemoveDataAttributes(const std::string& Source,
                                      const std::vector<std::string>& AIgnoreDataAttributes) {
    const auto parsed = json::Value::tryParse(Source);
    if (!parsed || !parsed->isObject())
        throw invalidCast("o corpo da requisição não é um objeto JSON");
    json::Node body = json::Node::from(*parsed);
    const json::Node* data = body.get("data");
    if (!data)
        throw json::notFound("data");
    if (!data->isArray())
        throw invalidCast("\"data\" do corpo da requisição não é um vetor");
    json::Node rows = json::Node::array();
    for (const json::Node& element : data->elements()) {
        if (!element.isObject())
            throw invalidCast("um elemento de \"data\" do corpo da requisição não é um objeto");
        json::Node copy = element;
        for (const auto& name : AIgnoreDataAttributes)
            copy.remove(name);
        rows.push(std::move(copy));
    }
    // The pointer data leads into body and must not be used after this, so the new rows are
    // complete before the old ones go.
    body.remove("data");
    body.add("data", std::move(rows));
    return body.toJson(json::Style::Ascii);
}

void TDB::ReportError(const std::exception& e) {
    const std::string className = classNameOf(e);
    FOutcome.ClassName = className;
    // The outcome is filled before OnError runs, so the handler finds the same failure in
    // LastOutcome. Its message argument refers to FOutcome and holds only until the client's next
    // request.
    FOutcome.ErrorMessage = e.what() + LoginHint();
    if (OnError)
        OnError(*this, className, FOutcome.ErrorMessage);
}

std::string TDB::LoginHint() const {
    // The HTTP status decides; a "status" of 401 inside an envelope sent with HTTP 200 adds no
    // hint.
    if (FOutcome.HttpStatus != 401 || PasswordSource.empty())
        return {};
    return " (senha lida de " + PasswordSource + ")";
}

std::optional<json::Value> TDB::Fetch(const std::string& Method, const std::string& Route,
                                      http::Observer* Observer) {
    try {
        return Request(Method, Route, std::nullopt, Observer);
    } catch (const std::exception& e) {
        ReportError(e);
        // An empty object stands for a failure and none for a body that is not JSON; IsEmptyJSON
        // treats the two alike.
        return json::Value::emptyObject();
    }
}

json::Value TDB::FetchData(const std::string& Method, const std::string& Route) {
    const auto reply = Fetch(Method, Route);
    if (IsEmptyJSON(reply))
        return json::Value::emptyArray();
    // Outside Fetch's try block: a reply without "data", or with one that is no array, reaches the
    // caller as an exception and does not go to OnError.
    json::Value data = reply->at("data");
    if (!data.isArray())
        throw invalidCast("\"data\" da resposta não é um vetor");
    return data;
}

std::unique_ptr<TController> TDB::FetchController(const std::string& Method,
                                                  const std::string& Route,
                                                  const std::string& ModelReturnName) {
    const auto reply = Fetch(Method, Route);
    // A failed or empty reply gives no controller, not one with default values
    // that would read as a success.
    if (IsEmptyJSON(reply))
        return nullptr;
    try {
        return JsonToController(reply, ModelReturnName);
    } catch (const std::exception& e) {
        ReportError(e);
        return nullptr;
    }
}

std::unique_ptr<TController> TDB::SendModel(const std::string& Method, const std::string& Route,
                                            const TRequest& ARequest,
                                            const std::vector<std::string>& AIgnoreDataAttributes) {
    // Built before anything is sent; its failures are the caller's.
    const std::string body = RemoveDataAttributes(ARequest.ToJsonString(), AIgnoreDataAttributes);
    try {
        // With no model name given, the reply's "datatype" picks the controller. A blank reply has
        // none, so it ends as a reported failure and a null result.
        return JsonToController(Request(Method, Route, body), "");
    } catch (const std::exception& e) {
        ReportError(e);
        return nullptr;
    }
}

std::optional<json::Value> TDB::SendText(const std::string& Method, const std::string& Route,
                                         const std::string& ARequest, bool& AResult) {
    AResult = false;
    std::optional<std::string> body;
    // An absent body and an empty one are different requests: DELETE sends none and ignores
    // ARequest, while blank text for another method sends an empty string. Other text goes through
    // RemoveDataAttributes with nothing to ignore, which still demands an object with a "data"
    // array; that failure is thrown to the caller, as nothing has been sent yet.
    if (Method != "DELETE")
        body = isBlank(ARequest) ? std::string() : RemoveDataAttributes(ARequest, {});
    try {
        auto reply = Request(Method, Route, body);
        // An empty object, as a blank reply gives, leaves AResult false although nothing failed.
        AResult = !IsEmptyJSON(reply) && textOf(*reply, "success") == "true";
        return reply;
    } catch (const std::exception& e) {
        AResult = false;
        ReportError(e);
        return std::nullopt;
    }
}

// The flag's value is not read; in these overloads it only helps to tell the signatures apart.
std::optional<json::Value> TDB::Get(const std::string& Route, bool, http::Observer* Observer) {
    return Fetch("GET", Route, Observer);
}

json::Value TDB::Get(const std::string& Route, bool, bool) {
    return FetchData("GET", Route);
}

// A character pointer converts to bool in preference to std::string, so a literal model name gets
// here only through the header's const char* overload.
std::unique_ptr<TController> TDB::Get(const std::string& Route,
                                      const std::string& ModelReturnName) {
    return FetchController("GET", Route, ModelReturnName);
}

std::optional<json::Value> TDB::Options(const std::string& Route, bool, http::Observer* Observer) {
    return Fetch("OPTIONS", Route, Observer);
}

json::Value TDB::Options(const std::string& Route, bool, bool) {
    return FetchData("OPTIONS", Route);
}

std::unique_ptr<TController> TDB::Options(const std::string& Route,
                                          const std::string& ModelReturnName) {
    return FetchController("OPTIONS", Route, ModelReturnName);
}

std::unique_ptr<TController> TDB::Post(const std::string& Route, const TRequest& ARequest,
                                       const std::vector<std::string>& AIgnoreDataAttributes) {
    return SendModel("POST", Route, ARequest, AIgnoreDataAttributes);
}

std::unique_ptr<TController> TDB::Patch(const std::string& Route, const TRequest& ARequest,
                                        const std::vector<std::string>& AIgnoreDataAttributes) {
    return SendModel("PATCH", Route, ARequest, AIgnoreDataAttributes);
}

std::unique_ptr<TController> TDB::Put(const std::string& Route, const TRequest& ARequest,
                                      const std::vector<std::string>& AIgnoreDataAttributes) {
    return SendModel("PUT", Route, ARequest, AIgnoreDataAttributes);
}

std::optional<json::Value> TDB::Post(const std::string& Route, const std::string& ARequest,
                                     bool& AResult) {
    return SendText("POST", Route, ARequest, AResult);
}

std::optional<json::Value> TDB::Patch(const std::string& Route, const std::string& ARequest,
                                      bool& AResult) {
    return SendText("PATCH", Route, ARequest, AResult);
}

std::unique_ptr<TController> TDB::Delete(const std::string& Route) {
    try {
        // The controller class comes from the reply's "datatype"; a deletion answered without one
        // is reported as a failure and gives null.
        return JsonToController(Request("DELETE", Route, std::nullopt), "");
    } catch (const std::exception& e) {
        ReportError(e);
        return nullptr;
    }
}

std::optional<json::Value> TDB::Delete(const std::string& Route, bool& AResult) {
    return SendText("DELETE", Route, "", AResult);
}

bool TDB::IsEmptyJSON(const std::optional<json::Value>& JSON) {
    return !JSON || JSON->isEmptyObject();
}

void TDB::SaveToFile(const std::string& FileName) const {
    // Lines end in CR, LF or CR LF; each is written back with CR LF.
    const std::string& text = FLastMessage;
    std::string lines;
    // Room for the added CRs at about one line per sixteen bytes; shorter lines only make the
    // string grow.
    lines.reserve(text.size() + text.size() / 16);
    std::size_t start = 0;
    // "a\r\nb\n\nc" gives the four lines "a", "b", "" and "c". A last line without an ending gains
    // one, and an empty message writes an empty file.
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        lines.append(text, start, end - start).append("\r\n");
        // Steps over the LF of a CR LF pair, which would otherwise count as a second, empty line.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }

    // A failed write (disk full, no permission) leaves no partial file and
    // keeps the old one.
    try {
        lumeto::file::writeAtomically(FileName, lines);
    } catch (const lumeto::file::WriteError& e) {
        // Goes to the caller under this class name; OnError and LastOutcome tell of requests, not
        // of this write.
        throw Exception("EFCreateError", e.what());
    }
}

} // namespace velmora
