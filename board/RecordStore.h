#pragma once

#include "platform/format/FormatSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace lumeto::dashboard {

// Which service and user a record came from, and for which date.
struct RecordKey {
    std::string service; // the service's address
    std::string user;
    DateDays date = 0;
};

// One store's balance record of one date, as the service sent it.
struct StoredRecord {
    std::string store;      // the record's "cd"
    std::string body;       // the record's JSON text
    std::string calculated; // its "data" and "hora": "15/03/2019 07:15:00"
    DateTimeMs fetched = 0; // when it was fetched, by the local clock
};

// The balance records already fetched, kept in an SQLite file of the user's
// cache folder so that old dates need no request and the board still shows
// something while the service is down. The store never fails a load: a file
// it cannot open or write leaves it empty for the rest of its life, and
// notice() says so once. A damaged file is set aside and a new one made.
// Several processes may share the file; one instance serialises its own
// callers, so threads may share it too.
class RecordStore {
public:
    // The store a RecordStore setting asks for (site::SiteConfig): that
    // folder, or the user's cache folder when it is empty; none for "0" or
    // "off", or when there is no cache folder.
    static std::unique_ptr<RecordStore> fromSetting(const std::string& setting);
    // The user's cache folder (fs::userCacheFolder).
    static std::string defaultFolder();

    explicit RecordStore(std::string folder);
    ~RecordStore();
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    static constexpr int kSchemaVersion = 1;
    static constexpr const char* kFileName = "registros.sqlite";
    // Dates this close to today may still be recomputed by the service: they
    // are always fetched again.
    static constexpr int kRecentDays = 35;

    const std::string& path() const { return path_; }

    // The records of that date in the order received; empty when there are none
    // or the store cannot be read.
    std::vector<StoredRecord> load(const RecordKey& key);
    // Replaces the date's records with those of one reply, at once; false when
    // the store could not keep them.
    bool save(const RecordKey& key, const std::vector<StoredRecord>& records);

    // What went wrong with the store since the last call ("" when nothing), in
    // Portuguese, for the user to read beside the board.
    std::string takeNotice();

private:
    bool open();
    void close();
    // After SQLite called the file damaged: renames it aside and starts over.
    bool rebuild();
    bool prepareSchema();
    // Runs work on the open file, once more after a rebuild of a damaged
    // one; false (and failure, the file and why, as the notice) when it failed.
    bool attempt(const std::string& failure, const std::function<void()>& work);
    void fail(const std::string& what);

    std::string folder_;
    std::string path_;
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    bool broken_ = false; // gave up for this instance
    bool rebuilt_ = false;
    int transient_ = 0; // damage seen that a second look did not confirm
    std::string notice_;
    std::string told_; // the last trouble told, not told again
};

// Whether a date is recent enough to be fetched again though it is stored.
bool recentDate(DateDays date, DateDays today);

} // namespace lumeto::dashboard
