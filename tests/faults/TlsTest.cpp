// HTTPS against a service whose certificate the system does not trust: it is
// refused with a clear message, and accepted only when the site names its
// own certificate authority.

#include <httplib.h> // its pkg-config entry switches on the OpenSSL support

#include "platform/ini/IniFile.h"
#include "site/SiteConfig.h"
#include "velmora/Velmora.Connection.h"
#include "velmora/Velmora.DB.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// Appended to each URL the tests build. The server's route matches any path, so the value matters
// only to the client side.
constexpr const char* kBase = "/velmora/v2/dornave";
// The message text seguro doubles as a marker: the tests compare it to tell that the answer really
// came from TlsServer.
constexpr const char* kReply = R"({"success":true,"status":200,"count":0,"message":"seguro"})";

// The three deleters below release the OpenSSL objects and files even when check() throws halfway
// through building the certificates.
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;
using File = std::unique_ptr<std::FILE, FileClose>;

// Throws instead of using a gtest assertion, so it also works in constructors and in functions
// that return a value; gtest reports the exception as a failure of the running test.
void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("OpenSSL: ") + what);
}

// Builds one extension from its configuration text and appends it to cert. The context carries
// issuer and subject because some values are computed from them: "hash" is derived from the
// subject's public key, so that key must be set before this is called.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    // X509_add_ext stores a copy, so ext still belongs to this function and is freed here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for subject, signed by issuer (itself when issuer is null).
Cert makeCert(EVP_PKEY* key, const char* subject, X509* issuer, EVP_PKEY* issuerKey, long serial,
              bool authority) {
    Cert cert(X509_new());
    check(cert != nullptr, "X509_new");
    // The version field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Validity starts an hour in the past, so a small clock difference does not make the
    // certificate not yet valid, and it ends a day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    // The first -1 lets OpenSSL measure the string; the last two arguments append the entry as a
    // new component of the name.
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(subject), -1, -1, 0);
    // With no issuer the certificate signs itself. Its subject is already filled in at this point,
    // so copying it as the issuer name works for both cases.
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (authority) {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "CA:FALSE");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        // The only name a client can match is the address 127.0.0.1. Connecting to the same port
        // as localhost therefore fails the host check even when the authority is accepted.
        addExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1");
    }
    // Signing comes last because the signature covers all the fields and extensions set above.
    // X509_sign returns the signature's length, or 0 on failure, hence the comparison with zero.
    check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "X509_sign");
    return cert;
}

void writeCert(const fs::path& path, X509* cert) {
    File f(std::fopen(path.c_str(), "w"));
    check(f && PEM_write_X509(f.get(), cert), "PEM_write_X509");
}

// No cipher and no passphrase are given, so the key is written unencrypted and the server can load
// it without a prompt.
void writeKey(const fs::path& path, EVP_PKEY* key) {
    File f(std::fopen(path.c_str(), "w"));
    check(f && PEM_write_PrivateKey(f.get(), key, nullptr, nullptr, 0, nullptr, nullptr),
          "PEM_write_PrivateKey");
}

// A certificate authority of the site's own, a second one nobody uses, and
// a server certificate for 127.0.0.1 from the first.
struct Pki {
    fs::path dir;
    fs::path ca, otherCa, cert, key;

    Pki() {
        // The process id and test name keep tests running in parallel out of each other's files.
        // current_test_info() is null outside a running test, so a Pki can only be built inside
        // one.
        dir = fs::temp_directory_path() /
              ("lumeto-tls-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        ca = dir / "ca.pem";
        otherCa = dir / "outra-ca.pem";
        cert = dir / "servidor.pem";
        key = dir / "servidor.key";
        Key caKey(EVP_EC_gen("P-256"));
        Key otherKey(EVP_EC_gen("P-256"));
        Key serverKey(EVP_EC_gen("P-256"));
        check(caKey && otherKey && serverKey, "EVP_EC_gen");
        Cert caCert = makeCert(caKey.get(), "Lumeto Teste CA", nullptr, nullptr, 1, true);
        Cert otherCert = makeCert(otherKey.get(), "Outra CA", nullptr, nullptr, 2, true);
        // Signed with the first authority's key and marked as no authority itself. The server
        // presents this certificate, while clients are given ca or otherCa to judge it by.
        Cert serverCert =
            makeCert(serverKey.get(), "127.0.0.1", caCert.get(), caKey.get(), 3, false);
        writeCert(ca, caCert.get());
        writeCert(otherCa, otherCert.get());
        writeCert(cert, serverCert.get());
        writeKey(key, serverKey.get());
    }
    // The files last only as long as this object, so the tests declare it before the server and
    // clients that use its paths.
    ~Pki() { fs::remove_all(dir); }
};

// An HTTPS service on loopback that answers every GET with one envelope.
class TlsServer {
public:
    explicit TlsServer(const Pki& pki) : server_(pki.cert.c_str(), pki.key.c_str()) {
        if (!server_.is_valid())
            throw std::runtime_error("TlsServer: the certificate or key was not accepted");
        // Runs on the server's threads while the test reads the count, which is why requests_ is
        // atomic.
        server_.Get(".*", [this](const httplib::Request&, httplib::Response& res) {
            ++requests_;
            res.set_content(kReply, "application/json");
        });
        // Binding before the thread starts makes port_ final before url() can be called; the
        // system picks a free port.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Waits until the server accepts connections, so neither the first request nor stop() in
        // the destructor can come before the listening loop.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TlsServer() {
        // stop() makes listen_after_bind return, which lets join() finish; destroying a thread
        // that is still joinable would end the process.
        server_.stop();
        thread_.join();
    }
    // The host can be changed while the port stays the same, which lets a test reach this server
    // under a name its certificate lacks.
    std::string url(const std::string& host = "127.0.0.1") const {
        return "https://" + host + ":" + std::to_string(port_) + kBase;
    }
    int requests() const { return requests_; }

private:
    httplib::SSLServer server_;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// What one request led to; both error strings stay empty when OnError is never called.
struct Outcome {
    bool replied = false;
    std::string errorClass, errorMessage;
};

// Makes one GET through a fresh client, so no connection or setting carries over between cases. An
// empty caFile leaves only the system's authorities.
Outcome get(const std::string& url, const std::string& caFile) {
    velmora::TDB db(url, "admin", "segredo", "Velmora");
    db.TimeOut = 30000; // nothing here is meant to time out; a loaded machine is slow
    db.CAFile = caFile;
    Outcome o;
    db.OnError = [&](velmora::TDB&, const std::string& cls, const std::string& message) {
        o.errorClass = cls;
        o.errorMessage = message;
    };
    const auto reply = db.Get("/", true);
    // Checks the pointer, then that the member exists, and only then reads it; a missing reply
    // counts as not replied.
    o.replied = reply && reply->get("message") && reply->at("message").text() == "seguro";
    return o;
}

TEST(Tls, AnUntrustedCertificateIsRefusedUnlessTheSiteNamesItsAuthority) {
    const Pki pki;
    TlsServer server(pki);
    struct Case {
        const char* why;
        std::string url;
        std::string caFile;
        bool accepted;
        const char* says; // part of the message when refused
    } cases[] = {
        {"the system's authorities only", server.url(), "", false, "Falha na conexão segura com"},
        {"another authority", server.url(), pki.otherCa.string(), false,
         "Falha na conexão segura com"},
        {"a CA file that does not exist", server.url(), (pki.dir / "nada.pem").string(), false,
         "Falha na conexão segura com"},
        {"the site's authority", server.url(), pki.ca.string(), true, ""},
        {"the site's authority, but a name the certificate does not carry", server.url("localhost"),
         pki.ca.string(), false, "Falha na conexão segura com localhost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The count runs on across the cases, so each one compares with its own start. The fourth
        // case raises it from 0 to 1, and the fifth must leave it at 1.
        const int before = server.requests();
        const Outcome o = get(c.url, c.caFile);
        EXPECT_EQ(o.replied, c.accepted);
        if (c.accepted) {
            EXPECT_EQ(o.errorClass, "");
            EXPECT_EQ(server.requests(), before + 1);
        } else {
            EXPECT_EQ(o.errorClass, "ETLSError") << o.errorMessage;
            EXPECT_THAT(o.errorMessage, HasSubstr(c.says));
            // Nothing, the authorization included, went over the refused channel.
            EXPECT_EQ(server.requests(), before);
        }
    }
}

TEST(Tls, TheSiteSettingOrItsEnvironmentOverrideReachesTheConnection) {
    const Pki pki;
    TlsServer server(pki);
    const std::string ini = "[Lumeto_Win]\nCAFile=" + pki.otherCa.string() + "\n";
    // Takes the authority through the whole path, from INI text and environment to SiteConfig and
    // then the connection. Only env differs between the two calls.
    const auto connect = [&](const lumeto::site::Environment& env) {
        const lumeto::site::SiteConfig config =
            lumeto::site::readSiteConfig(lumeto::ini::IniFile::fromText(ini), env);
        velmora::TVelmoraConnection connection;
        connection.URL = server.url();
        connection.AuthPassword = "segredo";
        connection.CAFile = config.caFile;
        connection.SetConnected(true);
        return std::pair(connection.Connected(), connection.Message());
    };
    // The file names the wrong authority: refused.
    EXPECT_EQ(connect([](const char*) { return std::optional<std::string>(); }),
              std::pair(false, std::string()));
    // LUMETO_CA_FILE names the right one and wins over the file.
    const std::string ca = pki.ca.string();
    // Answers for this one name and gives nullopt for the others, so no other setting is
    // overridden.
    EXPECT_EQ(connect([&](const char* name) {
                  return std::string(name) == "LUMETO_CA_FILE" ? std::optional(ca) : std::nullopt;
              }),
              std::pair(true, std::string("seguro")));
}

// The command-line tool takes the site's authority from --ca-file or
// LUMETO_CA_FILE, as the module takes it from its setting.
TEST(Tls, TheToolTakesTheSitesAuthorityFromItsOptionOrTheEnvironment) {
    const Pki pki;
    TlsServer server(pki);
    // Runs the real tool through a shell and returns its output, with stderr merged in. The extra
    // text is appended directly to the URL, so it must be empty or start with a space.
    const auto ping = [&](const std::string& extra, const char* envCa) {
        ::setenv("VELMORA_PASSWORD", "segredo", 1);
        // The child inherits this process's environment. Clearing the variable when none is wanted
        // keeps a value from the developer's shell from deciding the result.
        if (envCa)
            ::setenv("LUMETO_CA_FILE", envCa, 1);
        else
            ::unsetenv("LUMETO_CA_FILE");
        const std::string command =
            std::string(LUMETO_BIN) + " ping --url " + server.url() + extra + " 2>&1";
        std::string out;
        if (FILE* p = ::popen(command.c_str(), "r")) {
            char buf[256];
            while (std::fgets(buf, sizeof buf, p))
                out += buf;
            ::pclose(p);
        }
        ::unsetenv("LUMETO_CA_FILE");
        ::unsetenv("VELMORA_PASSWORD");
        return out;
    };
    EXPECT_THAT(ping("", nullptr), HasSubstr("Connected: false"));
    EXPECT_THAT(ping(" --ca-file " + pki.ca.string(), nullptr), HasSubstr("Connected: true"));
    EXPECT_THAT(ping("", pki.ca.string().c_str()), HasSubstr("Connected: true"));
    // When both are given the option wins: the environment names the right authority, yet the
    // wrong one from the option gets the server refused.
    EXPECT_THAT(ping(" --ca-file " + pki.otherCa.string(), pki.ca.string().c_str()),
                HasSubstr("Connected: false"));
}

} // namespace
