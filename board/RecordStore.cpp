/*
 * Keeps the records of a date in a local SQLite file, keyed by service, login, date and store.
 * Loading and saving take the mutex and run through one retry helper, which opens the file on
 * first use and, when SQLite reports damage, has it set aside and made anew. Failures don't reach
 * the caller as SQLite errors: they become a Portuguese notice to be collected later, and the call
 * returns no success. A file that cannot be opened or prepared turns the store off for the
 * object's life.
 */
#include "board/RecordStore.h"

#include "platform/fs/FilePaths.h"

#include <sqlite3.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace lumeto::dashboard {

namespace {

constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS record ("
                                " service TEXT NOT NULL,"
                                " login TEXT NOT NULL,"
                                " date TEXT NOT NULL,"
                                " store TEXT NOT NULL,"
                                " position INTEGER NOT NULL,"
                                " body TEXT NOT NULL,"
                                " calculated TEXT NOT NULL,"
                                " fetched INTEGER NOT NULL,"
                                " PRIMARY KEY (service, login, date, store)"
                                ") WITHOUT ROWID";

// Long enough for another process's write of one date to finish.
constexpr int kBusyMs = 5000;
// The pause between attempts while opening; with kBusyMs at 5000 that makes at most 250 pauses.
constexpr int kRetryMs = 20;

// A failure of SQLite, by its result code.
struct SqlError : std::runtime_error {
    explicit SqlError(int code) : std::runtime_error(sqlite3_errstr(code)), code(code) {}
    int code;
    // Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267
    // & 0xff is 11, SQLITE_CORRUPT.
    bool damaged() const {
        const int primary = code & 0xff;
        return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
    }
};

// Row and done are the normal answers of a step, so they pass along with OK; anything else becomes
// an exception.
void check(int rc) {
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw SqlError(rc);
}

// What the user reads for a result code; SQLite's own text is English.
std::string sqlReason(int code) {
    switch (code & 0xff) {
    case SQLITE_FULL:
        return "não há espaço livre no disco";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return "acesso negado";
    case SQLITE_CANTOPEN:
        return "não foi possível abrir o arquivo";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "a base está ocupada por outro programa";
    case SQLITE_IOERR:
        return "erro de leitura ou gravação no disco";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "a base está danificada";
    case SQLITE_NOMEM:
        return "falta memória";
    default:
        return "erro " + std::to_string(code) + " da base";
    }
}

// One prepared statement, finalised when it goes.
class Statement {
public:
    // If preparing fails the destructor does not run, but SQLite leaves the pointer null then, so
    // nothing leaks.
    Statement(sqlite3* db, const char* sql) {
        check(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLITE_TRANSIENT makes SQLite copy the text at once, which lets callers bind temporaries
    // such as the result of dateKey. Parameters count from 1, result columns from 0.
    Statement& bind(int n, const std::string& text) {
        check(sqlite3_bind_text(stmt_, n, text.data(), int(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int n, std::int64_t value) {
        check(sqlite3_bind_int64(stmt_, n, value));
        return *this;
    }
    // True while there is a row.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        check(rc);
        return rc == SQLITE_ROW;
    }
    // The result of sqlite3_reset is ignored because it repeats the error of the last step, which
    // step() has already thrown.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // The text is asked for before its length, so the byte count is that of the UTF-8 form. A NULL
    // column reads as empty.
    std::string text(int column) const {
        const auto* p = sqlite3_column_text(stmt_, column);
        return p ? std::string(reinterpret_cast<const char*>(p),
                               std::size_t(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

void exec(sqlite3* db, const char* sql) {
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr));
}

// Rolls back an open transaction unless it was committed.
class Transaction {
public:
    // IMMEDIATE takes the write lock up front: waiting for another process happens here, before
    // anything is changed. If it throws, no transaction is open and the destructor does not run.
    explicit Transaction(sqlite3* db) : db_(db) { exec(db_, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (open_)
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        // Cleared after COMMIT succeeds; if it throws, the destructor still rolls back.
        exec(db_, "COMMIT");
        open_ = false;
    }

private:
    sqlite3* db_;
    bool open_ = true;
};

// Zero-padded, as in "2019-03-15". The text is part of the primary key, so changing its form would
// orphan the rows already stored.
std::string dateKey(DateDays date) {
    const DateParts d = civilFromDays(date);
    char out[16];
    std::snprintf(out, sizeof out, "%04d-%02d-%02d", d.year, d.month, d.day);
    return out;
}

// For 15 March 2019 at 08:05:09 this gives ".danificado-20190315-080509".
std::string asideSuffix() {
    const DateParts n = Clock::now();
    char out[40];
    std::snprintf(out, sizeof out, ".danificado-%04d%02d%02d-%02d%02d%02d", n.year, n.month, n.day,
                  n.hour, n.minute, n.second);
    return out;
}

// The file the owner's alone. Never by opening and closing it: closing any
// descriptor of the file drops the locks SQLite holds on it in this process.
void keepOwnerOnly(const std::string& path) {
#ifdef _WIN32
    (void)path; // the user's own profile folder already is
#else
    ::chmod(path.c_str(), 0600);
#endif
}

// Whether the file at path is whole, asked of a connection of its own: a
// file another process is making right now can look damaged for a moment.
bool fileIsWhole(const std::string& path) {
    // Any failure to open, prepare or step leaves the answer false. The handle is closed even
    // after a failed open, since SQLite usually hands one back then too.
    sqlite3* db = nullptr;
    bool whole = false;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, kBusyMs);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(st, 0);
            whole = text && std::string_view(reinterpret_cast<const char*>(text)) == "ok";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return whole;
}

} // namespace

bool recentDate(DateDays date, DateDays today) {
    // The limit itself is outside: the date exactly kRecentDays before today is not recent, the
    // day after it is. Future dates count as recent.
    return date > today - RecordStore::kRecentDays;
}

std::string RecordStore::defaultFolder() {
    return fs::userCacheFolder();
}

// A null result means that no records are kept: either the setting turns them off or no default
// folder is known. Other text is taken as the folder's path.
std::unique_ptr<RecordStore> RecordStore::fromSetting(const std::string& setting) {
    if (setting == "0" || setting == "off")
        return nullptr;
    std::string folder = setting.empty() ? defaultFolder() : setting;
    if (folder.empty())
        return nullptr;
    return std::make_unique<RecordStore>(std::move(folder));
}

// Touches no file; the first load or save opens it. path_ is built from folder_, so folder_ must
// be declared before it in the class.
RecordStore::RecordStore(std::string folder)
    : folder_(std::move(folder)), path_(folder_ + "/" + kFileName) {}

RecordStore::~RecordStore() {
    close();
}

// Nulling the handle makes open() start afresh, and a second close harmless.
void RecordStore::close() {
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

// told_ outlives takeNotice, so a failure repeated on many dates is told once until a different
// one comes between. An untaken notice is replaced by a newer one.
void RecordStore::fail(const std::string& what) {
    if (what != told_) {
        notice_ = what;
        told_ = what;
    }
}

std::string RecordStore::takeNotice() {
    const std::lock_guard lock(mutex_);
    std::string out;
    out.swap(notice_);
    return out;
}

bool RecordStore::open() {
    // Callers hold mutex_, as open() does not lock. Once broken_ is set nothing below clears it,
    // so later calls return here without touching the disk.
    if (db_)
        return true;
    if (broken_)
        return false;
    const std::string shownPath = fs::shown(path_);
    if (!fs::makeFolders(folder_)) {
        fail("Registros locais desativados: não foi possível criar a pasta " + fs::shown(folder_) +
             " (" + fs::reason(errno) + ").");
        broken_ = true;
        return false;
    }
    const int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        close();
        fail("Registros locais desativados: " + shownPath + ": " + sqlReason(rc) + ".");
        broken_ = true;
        return false;
    }
    // SQLite gives the journal files the main file's permissions.
    keepOwnerOnly(path_);
    sqlite3_busy_timeout(db_, kBusyMs);
    // From here result codes may be extended ones, which is why the comparisons mask with 0xff.
    sqlite3_extended_result_codes(db_, 1);
    try {
        // Processes opening a new file at once race to switch it to WAL, and
        // the loser is told busy at once rather than waiting: it tries again.
        for (int waited = 0;; waited += kRetryMs) {
            try {
                // False here means a newer schema, already reported, and is not tried again.
                // Repeating after a busy error is harmless, since the steps done before can be
                // done twice.
                return prepareSchema();
            } catch (const SqlError& e) {
                if ((e.code & 0xff) != SQLITE_BUSY || waited >= kBusyMs)
                    throw;
                sqlite3_sleep(kRetryMs);
            }
        }
    } catch (const SqlError& e) {
        // rebuild() closes the connection itself and may come back into open(); the handle must
        // not be used after this call.
        if (e.damaged())
            return rebuild();
        close();
        fail("Registros locais desativados: " + shownPath + ": " + sqlReason(e.code) + ".");
        broken_ = true;
        return false;
    }
}

// Needs an open db_ and throws SqlError on failure. The inner blocks finalise their statements
// before the journal mode is changed or the connection closed, either of which a pending statement
// would hinder.
bool RecordStore::prepareSchema() {
    bool wal = false;
    {
        Statement mode(db_, "PRAGMA journal_mode");
        wal = mode.step() && mode.text(0) == "wal";
    }
    if (!wal)
        exec(db_, "PRAGMA journal_mode=WAL");
    // Each write is one date's records: losing the last one to a power cut
    // costs a request, not a damaged file.
    exec(db_, "PRAGMA synchronous=NORMAL");
    std::int64_t found = 0;
    {
        Statement version(db_, "PRAGMA user_version");
        version.step();
        found = version.integer(0);
    }
    // A newer layout is left untouched, since this code cannot know what its columns mean.
    if (found > kSchemaVersion) {
        close();
        fail("Registros locais desativados: " + fs::shown(path_) +
             " foi criado por uma versão mais nova do módulo.");
        broken_ = true;
        return false;
    }
    // A new file reports version 0. Table and version are committed together, so the number never
    // stands without its table. If two processes both read 0, the second waits for the lock and
    // finds the table there. The 1 written here must change along with kSchemaVersion.
    if (found < kSchemaVersion) {
        Transaction t(db_);
        exec(db_, kSchema);
        exec(db_, "PRAGMA user_version=1");
        t.commit();
    }
    return true;
}

// Closes first, so that neither the check nor the renaming meets this connection. If the file
// proves whole, the damage was momentary and it is reopened, at most three times in the object's
// life. Otherwise the file is replaced, once per object. These two limits also end the recursion
// between open() and rebuild().
bool RecordStore::rebuild() {
    close();
    if (fileIsWhole(path_) && transient_++ < 3) {
        sqlite3_sleep(kRetryMs);
        return open();
    }
    if (rebuilt_) {
        fail("Registros locais desativados: " + fs::shown(path_) + " continua danificado.");
        broken_ = true;
        return false;
    }
    rebuilt_ = true;
    const std::string aside = path_ + asideSuffix();
    if (!fs::replaceFile(path_, aside)) {
        fail("Registros locais desativados: " + fs::shown(path_) +
             " está danificado e não pôde ser posto de lado (" + fs::reason(errno) + ").");
        broken_ = true;
        return false;
    }
    // The journals belong to the damaged file.
    for (const char* journal : {"-wal", "-shm"}) {
        // The suffix goes after the new name, "….danificado-20190315-080509-wal", because SQLite
        // looks for a journal under the database's name plus "-wal". Left in place, it would lie
        // beside the new file.
        const std::string from = path_ + journal;
        if (fs::entryAt(from) == fs::Entry::File)
            fs::replaceFile(from, aside + journal);
    }
    // Set directly, not through fail(), so the news of the rebuild replaces any earlier notice.
    // When reopening fails, the reason open() gave stays.
    const bool reopened = open();
    if (reopened)
        notice_ = "A base de registros locais estava danificada: foi guardada como " +
                  fs::shown(aside) + " e refeita.";
    return reopened;
}

// Runs the work again from its start after a successful rebuild, so the work must bear being run
// twice. Errors other than damage are reported without a second try and leave the store usable for
// the next call. The caller holds mutex_.
bool RecordStore::attempt(const std::string& failure, const std::function<void()>& work) {
    for (int tries = 0; tries < 2; ++tries) {
        if (!open())
            return false;
        try {
            work();
            return true;
        } catch (const SqlError& e) {
            if (e.damaged() && rebuild())
                continue;
            fail(failure + fs::shown(path_) + ": " + sqlReason(e.code) + ".");
            return false;
        }
    }
    return false;
}

std::vector<StoredRecord> RecordStore::load(const RecordKey& key) {
    const std::lock_guard lock(mutex_);
    std::vector<StoredRecord> out;
    attempt("Não foi possível ler os registros locais de ", [&] {
        // A first run may have added rows before it met the damage.
        out.clear();
        Statement q(db_, "SELECT store, body, calculated, fetched FROM record"
                         " WHERE service = ?1 AND login = ?2 AND date = ?3"
                         " ORDER BY position");
        q.bind(1, key.service).bind(2, key.user).bind(3, dateKey(key.date));
        while (q.step())
            out.push_back({q.text(0), q.text(1), q.text(2), q.integer(3)});
    });
    return out;
}

bool RecordStore::save(const RecordKey& key, const std::vector<StoredRecord>& records) {
    const std::lock_guard lock(mutex_);
    return attempt("Não foi possível guardar os registros locais em ", [&] {
        const std::string date = dateKey(key.date);
        // Old rows are deleted and new ones added in one transaction, so readers see the date's
        // earlier records or the new ones, not a mixture. An empty list just clears the date. The
        // statements are declared after the transaction and so are finalised before a rollback.
        Transaction t(db_);
        Statement drop(db_, "DELETE FROM record WHERE service = ?1 AND login = ?2 AND date = ?3");
        drop.bind(1, key.service).bind(2, key.user).bind(3, date).step();
        // A store named twice keeps its first record, as the board reads it.
        Statement add(db_, "INSERT OR IGNORE INTO record (service, login, date, store,"
                           " position, body, calculated, fetched)"
                           " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
        std::int64_t position = 0;
        for (const StoredRecord& r : records) {
            add.bind(1, key.service).bind(2, key.user).bind(3, date).bind(4, r.store);
            // The position advances even for a record that is ignored: stores A, B, A, C are
            // stored as A 0, B 1, C 3. The gap does no harm, as load() merely sorts by it.
            add.bind(5, position++).bind(6, r.body).bind(7, r.calculated).bind(8, r.fetched);
            add.step();
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            add.reset();
        }
        t.commit();
    });
}

} // namespace lumeto::dashboard
