/*
 * Turns a failed request into an Error that carries a Portuguese sentence for the user, built
 * around the service's address. perform in HttpRequest.cpp picks the entry point: it tests its own
 * findings first (pace, silence), then the library's result code, then headers cut short, and last
 * the HTTP status. Three small helpers supply the sentence openings, so failures to connect, to
 * read and to secure the link read alike. The functions keep no state between calls.
 */
#include "platform/http/Failures.h"

#include <curl/curl.h>

#include <cerrno>

namespace lumeto::http {

namespace {

// The views are copied into strings because + does not join a std::string and a std::string_view.
std::string connecting(std::string_view where, std::string_view why) {
    return "Não foi possível conectar a " + std::string(where) + ": " + std::string(why);
}

std::string reading(std::string_view where, std::string_view why) {
    return "Não foi possível ler a resposta de " + std::string(where) + ": " + std::string(why);
}

std::string secure(std::string_view where, std::string_view why) {
    return "Falha na conexão segura com " + std::string(where) + ": " + std::string(why);
}

// The HTTP statuses a service answers with, as the user reads them.
std::string_view statusMeaning(int status) {
    // The literals outlive the call, so returning views of them leaves nothing dangling.
    switch (status) {
    case 400:
        return "requisição inválida";
    case 401:
        return "não autorizado";
    case 403:
        return "acesso negado";
    case 404:
        return "rota não encontrada";
    case 405:
        return "método não permitido";
    case 406:
        return "formato de resposta não aceito";
    case 407:
        return "o proxy exige autenticação";
    case 408:
        return "o serviço esperou demais pela requisição";
    case 409:
        return "conflito";
    case 410:
        return "rota removida";
    case 413:
        return "requisição grande demais";
    case 414:
        return "endereço longo demais";
    case 415:
        return "tipo de conteúdo não aceito";
    case 429:
        return "requisições demais";
    case 500:
        return "erro interno do serviço";
    case 501:
        return "operação não implementada";
    case 502:
        return "resposta inválida de um servidor intermediário";
    case 503:
        return "serviço indisponível";
    case 504:
        return "tempo esgotado num servidor intermediário";
    case 505:
        return "versão de HTTP não suportada";
    default:
        break;
    }
    // Comes after the exact codes as a range test. A 302 gets this far only when curl gave no
    // redirect URL, since perform otherwise follows it or fails earlier.
    if (status >= 300 && status < 400)
        return "redirecionamento sem destino";
    // Empty means no known meaning, which statusFailure checks before adding a colon.
    return {};
}

} // namespace

// Expects a real failure: CURLE_OK has no case and would fall to the default, so perform calls
// this only when the code differs from it.
Error transportFailure(int curlCode, long osErrno, std::string_view where, long connectTimeoutMs,
                       bool badScheme) {
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return {kConnectionError, connecting(where, "nome não encontrado"), true};
    case CURLE_COULDNT_CONNECT:
        // curl gives one code for many connect failures; the socket's errno tells them apart.
        if (osErrno == EHOSTUNREACH || osErrno == ENETUNREACH)
            return {kConnectionError, connecting(where, "servidor inalcançável"), true};
        // The system gave up by itself here, so the text quotes no limit in milliseconds.
        if (osErrno == ETIMEDOUT)
            return {kTimeoutError, connecting(where, "tempo esgotado"), true};
        // ECONNREFUSED ends here, as does any errno not tested above.
        return {kConnectionError, connecting(where, "conexão recusada"), true};
    // run also returns this code for silence and for a slow transfer, but perform handles both
    // before calling here. What remains is curl's own connect limit, hence the connect wording and
    // connectTimeoutMs.
    case CURLE_OPERATION_TIMEDOUT:
        return {kTimeoutError,
                connecting(where, "tempo esgotado (" + std::to_string(connectTimeoutMs) + " ms)"),
                true};
    // A connection existed by now, so this case and the next two leave out the trailing true that
    // the connect failures pass.
    case CURLE_SEND_ERROR:
        return {kConnectionError, reading(where, "a conexão caiu ao enviar a requisição")};
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return {kConnectionError, reading(where, "a conexão caiu no meio da resposta")};
    case CURLE_GOT_NOTHING:
        return {kConnectionError, reading(where, "o servidor fechou a conexão sem responder")};
    // curl uses this code both for a scheme outside the allowed http and https and for a reply
    // that is not HTTP; only badScheme separates them.
    case CURLE_UNSUPPORTED_PROTOCOL:
        // With an http or https address, what came back was no HTTP at all.
        if (!badScheme)
            return {
                kTransportError,
                reading(where, "o servidor não responde em HTTP (é mesmo o serviço de dados?)")};
        return {kTransportError, "Endereço inválido: o serviço fala apenas HTTP ou HTTPS"};
    case CURLE_WEIRD_SERVER_REPLY:
        return {kTransportError, reading(where, "resposta HTTP malformada")};
    // perform reports codings that were not requested before it gets here, so this is about data
    // that failed to decode.
    case CURLE_BAD_CONTENT_ENCODING:
        return {kTransportError,
                reading(where, "a resposta compactada veio corrompida e não pôde ser lida")};
    case CURLE_URL_MALFORMAT:
        return {kTransportError, "Endereço inválido do serviço: " + std::string(where)};
    // One code covers an untrusted chain and a host name mismatch, so the sentence has to offer
    // both.
    case CURLE_PEER_FAILED_VERIFICATION:
        return {kTlsError, secure(where, "o certificado do servidor não é confiável ou não é "
                                         "deste endereço")};
    case CURLE_SSL_CACERT_BADFILE:
        return {kTlsError,
                secure(where, "o arquivo de certificados de autoridade não pôde ser lido")};
    case CURLE_SSL_CERTPROBLEM:
        return {kTlsError, secure(where, "problema com o certificado do cliente")};
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return {kTlsError, secure(where, "o acordo TLS falhou")};
    case CURLE_OUT_OF_MEMORY:
        return {kTransportError, reading(where, "memória insuficiente para a resposta")};
    case CURLE_TOO_MANY_REDIRECTS:
        return {kRedirectError, reading(where, "redirecionamentos demais")};
    default:
        // The number stays in the text so that a code without its own case can still be
        // identified.
        return {kTransportError, "Falha na comunicação com " + std::string(where) + " (erro " +
                                     std::to_string(curlCode) + " da biblioteca de transferência)"};
    }
}

// perform fills in unreachable on the returned Error afterwards, because only it knows whether any
// byte of a reply came.
Error readTimeoutFailure(std::string_view where, long readTimeoutMs) {
    // The limit is on silence, not on total time: run restarts the count whenever bytes move.
    return {kTimeoutError, reading(where, "tempo esgotado (nenhum dado em " +
                                              std::to_string(readTimeoutMs) + " ms)")};
}

// windowMs is the window SlowWatch really used, which shrinks to the read time-out when that is
// shorter. The rate stays per second: at 1000 bytes/s, a 2000 ms window needs 2000 bytes.
Error slowFailure(std::string_view where, std::int64_t bytesPerSecond, long windowMs) {
    return {kTimeoutError, reading(where, "o serviço está enviando dados lento demais (menos de " +
                                              std::to_string(bytesPerSecond) + " bytes/s em " +
                                              std::to_string(windowMs) + " ms)")};
}

// Needs its own function because curl can report success for such a reply; perform notices it by
// the missing blank line after the headers.
Error cutHeadersFailure(std::string_view where) {
    return {kConnectionError, reading(where, "a conexão caiu antes do fim dos cabeçalhos")};
}

// Returns bare text, not an Error; perform wraps it with kHttpError.
std::string statusFailure(int status, std::string_view where) {
    const std::string_view meaning = statusMeaning(status);
    std::string text =
        "O serviço em " + std::string(where) + " respondeu " + std::to_string(status);
    if (!meaning.empty())
        text += ": " + std::string(meaning);
    return text;
}

} // namespace lumeto::http
