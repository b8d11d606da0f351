// The wire side of the end-to-end cases, so that neither the demo service's
// own speed nor a command-line tool's output is measured:
//   bench_wire serve --listen HOST:PORT --reply FILE [--gzip FILE] [--rate MB/s]
//     answers every request with the prepared reply, chunked as the service
//     sends it, as fast as the socket takes it or paced at the given rate;
//     with --gzip, a request that asks for gzip gets that file instead, as
//     "Content-Encoding: gzip";
//   bench_wire receive URL
//     receives one reply with libcurl into memory, as a client does.

#include <curl/curl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A single send may take just part of the data, so the loop advances by what went out.
// MSG_NOSIGNAL turns a client that hung up into an error return; without it SIGPIPE would end the
// whole server.
bool sendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads the request head; the body of a GET is empty.
bool readHead(int fd, std::string& head) {
    char buffer[4096];
    // The search runs over all bytes gathered so far, since the blank line may be split between
    // two reads. A client that closes earlier makes recv return 0, and the head counts as failed.
    while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        head.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

// Stops quietly at the first failed send, as the client is gone then and the caller closes the
// socket anyway.
void answer(int fd, const std::string& reply, bool gzip, double bytesPerSecond) {
    const std::string head =
        std::string("HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\n") +
        (gzip ? "Content-Encoding: gzip\r\n" : "") +
        "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n";
    if (!sendAll(fd, head.data(), head.size()))
        return;
    constexpr std::size_t kChunk = 64 * 1024;
    const auto start = Clock::now();
    // Each chunk holds 64 KiB except perhaps the last: a reply of 150000 bytes goes out as 65536,
    // 65536 and 18928.
    for (std::size_t at = 0; at < reply.size(); at += kChunk) {
        const std::size_t n = std::min(kChunk, reply.size() - at);
        char size[32];
        // Chunk sizes are written in hexadecimal, so 65536 becomes "10000" and 18928 becomes
        // "49f0".
        const int len = std::snprintf(size, sizeof size, "%zx\r\n", n);
        if (!sendAll(fd, size, static_cast<std::size_t>(len)) ||
            !sendAll(fd, reply.data() + at, n) || !sendAll(fd, "\r\n", 2))
            return;
        if (bytesPerSecond > 0) {
            // The deadline counts from the start of the reply and not from the previous chunk, so
            // time spent sending is included and delays do not add up. At 10 MB/s the first 65536
            // bytes are due after about 6.6 ms; a deadline already past causes no wait.
            const auto due =
                start + std::chrono::duration<double>(static_cast<double>(at + n) / bytesPerSecond);
            std::this_thread::sleep_until(std::chrono::time_point_cast<Clock::duration>(due));
        }
    }
    // The chunk of length zero tells the client that the body is complete.
    sendAll(fd, "0\r\n\r\n", 5);
}

// A file that cannot be opened gives an empty string, which serve refuses.
std::string readAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Whether the request head asks for gzip (a header name in any case).
bool asksGzip(std::string head) {
    for (char& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The leading line break ties the match to the start of a header line. The search for the
    // line's end starts at at + 2 to step over that same break, and the word gzip counts only
    // within this one line.
    const auto at = head.find("\r\naccept-encoding:");
    return at != std::string::npos &&
           head.substr(at, head.find("\r\n", at + 2) - at).find("gzip") != std::string::npos;
}

int serve(const std::string& listen, const std::string& file, const std::string& gzipFile,
          double megabytesPerSecond) {
    const std::string reply = readAll(file);
    const std::string packed = gzipFile.empty() ? std::string() : readAll(gzipFile);
    if (reply.empty() || (!gzipFile.empty() && packed.empty())) {
        std::cerr << "bench_wire: empty reply file " << file << " " << gzipFile << "\n";
        return 1;
    }
    const auto colon = listen.rfind(':');
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Without a colon, npos + 1 wraps to 0 and the number is read from the start of the text; the
    // check below then refuses the address before the port is used.
    addr.sin_port = htons(static_cast<std::uint16_t>(std::atoi(listen.c_str() + colon + 1)));
    if (colon == std::string::npos ||
        ::inet_pton(AF_INET, listen.substr(0, colon).c_str(), &addr.sin_addr) != 1) {
        std::cerr << "bench_wire: bad address " << listen << "\n";
        return 1;
    }
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    // Address reuse lets a restarted server bind its port while connections of the previous run
    // are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(server, 16) != 0) {
        std::perror("bench_wire: listen");
        return 1;
    }
    std::cerr << "pronto " << listen << "\n";
    // A megabyte is 1,000,000 bytes here; a rate of 0 turns pacing off in answer.
    const double rate = megabytesPerSecond * 1e6;
    // Connections are served one after another, so a slow or paced client holds up those waiting
    // in the backlog.
    for (;;) {
        const int fd = ::accept(server, nullptr, nullptr);
        if (fd < 0)
            continue;
        std::string head;
        if (readHead(fd, head)) {
            const bool gzip = !packed.empty() && asksGzip(head);
            answer(fd, gzip ? packed : reply, gzip, rate);
        }
        ::shutdown(fd, SHUT_WR);
        ::close(fd);
    }
}

// libcurl calls this once per received piece, and returning fewer bytes than it was given would
// abort the transfer.
std::size_t intoMemory(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

int receive(const std::string& url) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* h = curl_easy_init();
    std::string body;
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, intoMemory);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
    // Without this option an HTTP status of 400 or above would count as a success and its error
    // page would be measured as the reply.
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    const CURLcode rc = curl_easy_perform(h);
    curl_easy_cleanup(h);
    if (rc != CURLE_OK) {
        std::cerr << "bench_wire: " << curl_easy_strerror(rc) << "\n";
        return 1;
    }
    // No accepted encoding was set, so this is the size of the body as sent, without any
    // decompression.
    std::cout << body.size() << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "receive" && argc == 3)
        return receive(argv[2]);
    if (mode == "serve") {
        std::string listen, file, gzipFile;
        double rate = 0;
        // Options are read as name and value pairs. An unknown name is skipped with its value, and
        // a last name without a value is ignored.
        for (int i = 2; i + 1 < argc; i += 2) {
            const std::string o = argv[i];
            if (o == "--listen")
                listen = argv[i + 1];
            else if (o == "--reply")
                file = argv[i + 1];
            else if (o == "--gzip")
                gzipFile = argv[i + 1];
            else if (o == "--rate")
                rate = std::atof(argv[i + 1]);
        }
        if (!listen.empty() && !file.empty())
            return serve(listen, file, gzipFile, rate);
    }
    std::cerr << "uso: bench_wire serve --listen HOST:PORTA --reply ARQUIVO [--gzip ARQUIVO] "
                 "[--rate MB/s]\n"
                 "     bench_wire receive URL\n";
    // Wrong usage exits with 2, which sets it apart from the 1 of a failed run.
    return 2;
}
