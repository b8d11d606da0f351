#include "tools/lumeto/Cli.h"
#include "tools/lumeto/Commands.h"

#include "platform/format/ServiceText.h"
#include "velmora/Velmora.DB.h"

#include <iostream>

namespace lumeto::cli {

int runGet(const std::vector<std::string>& words) {
    auto specs = connectionOptions();
    specs.push_back({"options", false});
    const Args args(words, specs);
    if (args.positional().empty())
        throw UsageError("falta a rota");
    if (args.positional().size() > 1)
        throw UsageError("argumento a mais: " + args.positional()[1]);
    const std::string& route = args.positional()[0];

    auto db = connect(args);
    bool failed = false;
    db->OnError = [&](velmora::TDB&, const std::string& className, const std::string& message) {
        failed = true;
        std::cerr << "OnError: " << className << ": " << text::inertText(message) << std::endl;
    };
    db->OnResponse = [](velmora::TDB&, std::int32_t count) {
        std::cerr << "OnResponse: " << count << std::endl;
    };
    db->OnCancelled = [](velmora::TDB&) { std::cerr << "OnCancelled" << std::endl; };

    const auto reply = args.has("options") ? db->Options(route, true) : db->Get(route, true);
    // An envelope that says the service refused is a failure, whatever the
    // status, and so is a reply that is not one whole JSON document.
    const velmora::TOutcome& outcome = db->LastOutcome();
    if (!failed && outcome.Body == velmora::TOutcome::TBody::NotJson) {
        std::cout << "null" << std::endl;
        std::cerr << "lumeto: " << outcome.Reason(db->URLBase) << std::endl;
        return 1;
    }
    // The reply as JSON escapes every control character it holds.
    std::cout << (reply ? reply->toJson(lumeto::json::Style::Utf8) : "null") << std::endl;
    if (!failed && outcome.Refused) {
        std::cerr << "lumeto: " << outcome.Reason(db->URLBase) << std::endl;
        return 1;
    }
    return failed ? 1 : 0;
}

} // namespace lumeto::cli
