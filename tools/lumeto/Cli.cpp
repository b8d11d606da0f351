/*
 * Parses command words into options and positional arguments, and builds a Velmora connection from
 * them. Args checks each option name against the list its caller passes in and stores the values
 * as text; the getters convert or reject them later, when asked. connect() gathers the address,
 * user, password and other settings through the helpers before it. Mistakes in the options are
 * thrown as UsageError.
 */
#include "tools/lumeto/Cli.h"

#include "platform/secret/Secret.h"
#include "velmora/Velmora.DB.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace lumeto::cli {

Args::Args(const std::vector<std::string>& words, const std::vector<OptionSpec>& specs) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& w = words[i];
        // A lone -- and words with a single dash count as positional.
        if (!w.starts_with("--") || w == "--") {
            positional_.push_back(w);
            continue;
        }
        std::string name = w.substr(2);
        std::optional<std::string> inline_;
        // Only the first = splits, so --user=a=b gives the name user and the value a=b.
        if (const auto eq = name.find('='); eq != std::string::npos) {
            inline_ = name.substr(eq + 1);
            name.erase(eq);
        }
        // Refused before the lookup, so a command cannot allow it by listing it. On many systems a
        // process listing shows the arguments to other users.
        if (name == "password")
            throw UsageError("a senha não é aceita na linha de comando; defina VELMORA_PASSWORD "
                             "ou use --password-file ARQUIVO");
        const auto spec = std::find_if(specs.begin(), specs.end(),
                                       [&](const OptionSpec& s) { return s.name == name; });
        if (spec == specs.end())
            throw UsageError("opção desconhecida: --" + name);
        if (!spec->takesValue) {
            if (inline_)
                throw UsageError("a opção --" + name + " não recebe valor");
            // A flag is stored as an empty string, so value() finds it present but empty. A
            // repeated option overwrites the earlier value.
            values_[name] = "";
            continue;
        }
        if (inline_) {
            values_[name] = *inline_;
        } else if (i + 1 < words.size()) {
            // The next word is taken whatever it looks like: --user --basic makes --basic the
            // user.
            values_[name] = words[++i];
        } else {
            throw UsageError("a opção --" + name + " precisa de um valor");
        }
    }
}

std::optional<std::string> Args::value(const std::string& name) const {
    const auto it = values_.find(name);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

// The fallback serves only when the option is absent; an empty value, as in --realm=, is returned
// as given.
std::string Args::value(const std::string& name, const std::string& fallback) const {
    return value(name).value_or(fallback);
}

std::string Args::required(const std::string& name) const {
    const auto v = value(name);
    if (!v || v->empty())
        throw UsageError("falta a opção --" + name);
    return *v;
}

void Args::requireFileNames(std::initializer_list<const char*> names) const {
    for (const char* name : names)
        if (const auto v = value(name); v && v->empty())
            throw UsageError(std::string("falta o nome do arquivo de --") + name);
}

int Args::positive(const std::string& name, int fallback) const {
    const auto v = value(name);
    if (!v)
        return fallback;
    int n = 0;
    const auto [ptr, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    // from_chars must use up the whole text: 30s stops at the s and is refused, as are 0, -5 and a
    // number too large for int.
    if (v->empty() || ec != std::errc() || ptr != v->data() + v->size() || n <= 0)
        throw UsageError("valor inválido para --" + name + ": '" + *v +
                         "' (esperado um número inteiro positivo)");
    return n;
}

std::vector<OptionSpec> connectionOptions() {
    return {{"url", true},     {"user", true},          {"realm", true},  {"basic", false},
            {"timeout", true}, {"password-file", true}, {"ca-file", true}};
}

std::string serviceUrl(const Args& args) {
    std::string url = args.required("url");
    // A value of host// becomes host; the size test keeps a lone / from being emptied.
    while (url.size() > 1 && url.back() == '/')
        url.pop_back(); // routes are joined with "/"
    return url;
}

std::string servicePassword(const Args& args) {
    std::optional<std::string> password;
    try {
        password = secret::servicePassword(args.value("password-file", ""));
    } catch (const secret::SecretError& e) {
        throw UsageError(e.what());
    }
    if (!password)
        throw UsageError("senha do serviço não informada: defina VELMORA_PASSWORD ou use "
                         "--password-file ARQUIVO");
    return *password;
}

std::string passwordSource(const Args& args) {
    return secret::passwordSource(args.value("password-file", ""));
}

std::string caFile(const Args& args) {
    // The option wins over LUMETO_CA_FILE, even when it is given empty.
    if (const auto file = args.value("ca-file"))
        return *file;
    const char* env = std::getenv("LUMETO_CA_FILE");
    return env ? env : "";
}

std::unique_ptr<velmora::TDB> connect(const Args& args) {
    auto db = std::make_unique<velmora::TDB>(serviceUrl(args), args.value("user", "admin"),
                                             servicePassword(args), args.value("realm", "Velmora"));
    db->BasicAuthorization = args.has("basic");
    // The object's own TimeOut is the fallback, so its default stands when the option is absent.
    db->TimeOut = args.positive("timeout", db->TimeOut);
    db->CAFile = caFile(args);
    db->PasswordSource = passwordSource(args);
    return db;
}

} // namespace lumeto::cli
