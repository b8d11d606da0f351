// The local record store on its own: what it keeps, a damaged file, a disk it
// cannot write, and several writers at once.
#include "board/RecordStore.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace lumeto::dashboard {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;

const RecordKey kKey{"http://127.0.0.1:8002/velmora/v2/dornave", "admin", 17970};

// The tag tells one save from another in the body. bodySize pads ARVELA's body alone, which lets a
// test make a record as large as it needs.
std::vector<StoredRecord> records(const std::string& tag, std::size_t bodySize = 40) {
    return {{"ARVELA", "{\"cd\":\"ARVELA\",\"t\":\"" + tag + std::string(bodySize, 'a') + "\"}",
             "15/03/2019 07:15:59", 1000},
            {"PELVANO", "{\"cd\":\"PELVANO\",\"t\":\"" + tag + "\"}", "15/03/2019 07:16:00", 1000}};
}

// A value of the file, read past the store.
std::string pragma(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    // Opened read-only, so looking at the file neither creates nor changes it.
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    // Stays empty when the file cannot be opened or the statement gives no row.
    std::string out;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // The text has been copied by now; SQLite's pointer to it ends with the statement. The
    // statement goes first, as sqlite3_close refuses a connection that still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

// Runs f in a child process (unprivileged when the test runs as root, so that
// file permissions hold) and returns its exit status.
int inChild(const std::function<int()>& f, bool unprivileged, rlim_t fileLimit = RLIM_INFINITY) {
    // The child works on a copy of the memory, so nothing it sets is seen here; its findings come
    // back only as an exit status.
    const pid_t pid = ::fork();
    // The child leaves through _exit, which keeps it from returning into the copied test runner
    // and running its exit handlers.
    if (pid == 0) {
        if (fileLimit != RLIM_INFINITY) {
            // Writing past the size limit raises SIGXFSZ, which would kill the child. Ignored, the
            // write fails with an error instead, and the store has to deal with it.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            // Only the soft limit is lowered; the hard one keeps the value just read.
            limit.rlim_cur = fileLimit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // The group goes first: once the user is given up, the process may no longer change its
        // group. 126 tells a failed drop apart from the small codes the bodies return.
        if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(126);
        ::_exit(f());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, so a crash never looks like one of the body's own codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RecordStore, KeepsADateAsReceivedInAnOwnerOnlyVersionedFile) {
    TempDir dir("records");
    const std::string folder = (dir / "cache" / "lumeto").string();
    {
        // The inner block closes the store before its file and folder are looked at from outside.
        RecordStore store(folder);
        EXPECT_TRUE(store.load(kKey).empty());
        ASSERT_TRUE(store.save(kKey, records("1")));
        // A new reply of the date replaces the old one whole.
        ASSERT_TRUE(store.save(kKey, {records("2")[1]}));
        const auto back = store.load(kKey);
        // The second save held PELVANO alone, and ARVELA's earlier record is gone: a save replaces
        // the date's set instead of merging into it.
        ASSERT_EQ(back.size(), 1U);
        EXPECT_EQ(back[0].store, "PELVANO");
        EXPECT_EQ(back[0].body, R"({"cd":"PELVANO","t":"2"})");
        EXPECT_EQ(back[0].calculated, "15/03/2019 07:16:00");
        EXPECT_EQ(back[0].fetched, 1000);
        // Another user, service or date is another key.
        for (const RecordKey& other :
             {RecordKey{kKey.service, "gerente", kKey.date},
              RecordKey{"http://10.0.0.9:8002/velmora/v2/dornave", kKey.user, kKey.date},
              RecordKey{kKey.service, kKey.user, kKey.date + 1}})
            EXPECT_TRUE(store.load(other).empty());
        // Text that looks like SQL is only text.
        const RecordKey odd{"x'); DROP TABLE record; --", "o'brien", kKey.date};
        // If the quote ended the text, the table would be gone and the load of kKey below would
        // come back empty.
        ASSERT_TRUE(store.save(odd, records("3")));
        EXPECT_EQ(store.load(odd).size(), 2U);
        EXPECT_EQ(store.load(kKey).size(), 1U);
        EXPECT_EQ(store.takeNotice(), "");
    }
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: the owner alone may enter the
    // folder, and read or write the file.
    EXPECT_EQ(st.st_mode & 0777, 0700U);
    const std::string file = folder + "/" + RecordStore::kFileName;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600U);
    EXPECT_EQ(pragma(file, "PRAGMA user_version"), "1");
    // SQLite records WAL mode in the file itself, so a separate connection sees it too.
    EXPECT_EQ(pragma(file, "PRAGMA journal_mode"), "wal");
}

TEST(RecordStore, ADamagedFileIsSetAsideAndRebuiltWithANotice) {
    struct Case {
        const char* why;
        std::function<void(const std::string& file)> damage;
    } cases[] = {
        {"not a database at all",
         [](const std::string& file) { std::ofstream(file, std::ios::trunc) << "lixo"; }},
        {"pages overwritten after the header",
         [](const std::string& file) {
             // Opened for reading and writing without truncation, so the bytes before the seek
             // stay as they were.
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             // An SQLite file begins with a header of 100 bytes. Left whole, it still looks like a
             // database, and the damage shows only in what follows.
             f.seekp(100);
             const std::string garbage(8000, '\xa5');
             f.write(garbage.data(), std::streamsize(garbage.size()));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TempDir dir("damaged");
        const std::string file = (dir / RecordStore::kFileName).string();
        {
            // Closed before the damage is done, so that no open connection writes to the file
            // afterwards.
            RecordStore store(dir.path().string());
            ASSERT_TRUE(store.save(kKey, records("1", 5000)));
        }
        c.damage(file);
        RecordStore store(dir.path().string());
        EXPECT_TRUE(store.load(kKey).empty());
        // Taken after the load, which already had to notice the damage and answer with nothing.
        const std::string notice = store.takeNotice();
        EXPECT_NE(notice.find("estava danificada: foi guardada como " + file + ".danificado-"),
                  std::string::npos)
            << notice;
        // The new file works, and the damaged one is kept beside it.
        EXPECT_TRUE(store.save(kKey, records("2")));
        EXPECT_EQ(store.load(kKey).size(), 2U);
        // SQLite's "-wal" and "-shm" side files may carry the same prefix, so they are left out
        // and one damaged database counts once.
        int aside = 0;
        for (const auto& e : fs::directory_iterator(dir.path()))
            aside += e.path().filename().string().starts_with("registros.sqlite.danificado-") &&
                     !e.path().string().ends_with("-wal") && !e.path().string().ends_with("-shm");
        EXPECT_EQ(aside, 1);
        // The notice was handed out above, and working with the new file adds no other.
        EXPECT_EQ(store.takeNotice(), "");
    }
}

TEST(RecordStore, AFileOfANewerVersionIsLeftAlone) {
    TempDir dir("newer");
    const std::string file = (dir / RecordStore::kFileName).string();
    {
        RecordStore store(dir.path().string());
        ASSERT_TRUE(store.save(kKey, records("1")));
    }
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    // 7 is above the 1 the store writes itself, which stands for a file made by a later version.
    sqlite3_exec(db, "PRAGMA user_version=7", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    RecordStore store(dir.path().string());
    EXPECT_TRUE(store.load(kKey).empty());
    // Both calls refuse, and the file is not treated as damaged: it keeps its version and is not
    // replaced.
    EXPECT_FALSE(store.save(kKey, records("2")));
    EXPECT_NE(store.takeNotice().find("versão mais nova"), std::string::npos);
    EXPECT_EQ(pragma(file, "PRAGMA user_version"), "7");
}

TEST(RecordStore, ADiskItCannotWriteGivesANoticeAndLosesNothingKept) {
    TempDir dir("failing");
    ::chmod(dir.path().c_str(), 0777); // the unprivileged child reaches it
    const std::string readOnly = (dir / "somente-leitura").string();
    const std::string full = (dir / "cheio").string();
    // The modes are set by chmod afterwards, since the umask would cut down those given at
    // creation. 0555 lets the child enter the folder but create nothing in it.
    fs::create_directories(readOnly);
    fs::create_directories(full);
    ::chmod(readOnly.c_str(), 0555);
    ::chmod(full.c_str(), 0777);

    // A read-only folder: nothing can be made there; each call says no, once.
    EXPECT_EQ(inChild(
                  [&] {
                      RecordStore store(readOnly + "/lumeto");
                      // Codes 1 to 3 tell which check failed; 0 means that all held.
                      if (store.save(kKey, records("1")) || !store.load(kKey).empty())
                          return 1;
                      const std::string notice = store.takeNotice();
                      if (notice.find("Registros locais desativados") != 0 ||
                          notice.find("acesso negado") == std::string::npos)
                          return 2;
                      // The second refusal must be silent, or a board refreshing often would
                      // repeat the same message.
                      store.save(kKey, records("1"));
                      return store.takeNotice().empty() ? 0 : 3;
                  },
                  true),
              0);

    // A full disk: a date already kept survives a failed write of another.
    EXPECT_EQ(inChild(
                  [&] {
                      // Written without a size limit, in a child of the same user as the next one,
                      // which therefore can open the file.
                      RecordStore store(full);
                      return store.save(kKey, records("1")) ? 0 : 1;
                  },
                  true),
              0);
    EXPECT_EQ(inChild(
                  [&] {
                      RecordStore store(full);
                      RecordKey other = kKey;
                      other.date += 1;
                      // The body is 4 << 20 = 4,194,304 characters, four times the 1 << 20 bytes a
                      // file may reach in this child, so the write has to fail.
                      if (store.save(other, records("big", 4 << 20)))
                          return 1;
                      const std::string notice = store.takeNotice();
                      if (notice.find("Não foi possível guardar os registros locais") != 0)
                          return 2;
                      // The same store object goes on reading after the failure: the old date is
                      // whole, and nothing of the failed one is left behind.
                      return store.load(kKey).size() == 2 && store.load(other).empty() ? 0 : 3;
                  },
                  true, 1 << 20),
              0);
    // A new store in the parent process, without the limit, so both records come from the disk.
    RecordStore store(full);
    EXPECT_EQ(store.load(kKey).size(), 2U);
    EXPECT_EQ(store.takeNotice(), "");
}

TEST(RecordStore, ProcessesAndThreadsWritingAtOnceAllGetTheirDatesKept) {
    TempDir dir("shared");
    const std::string folder = dir.path().string();
    constexpr int kDates = 40;
    // Opens its own store on the shared folder and reads each date back at once, giving up at the
    // first one lost.
    const auto writer = [&](int first) {
        RecordStore store(folder);
        for (int d = first; d < first + kDates; ++d) {
            RecordKey key = kKey;
            key.date += d;
            if (!store.save(key, records(std::to_string(d))) || store.load(key).size() != 2)
                return 1;
        }
        return 0;
    };
    // Two processes, each also writing from a second thread of its own store.
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        // Forked while this process has no store open, as an SQLite connection must not be carried
        // across a fork.
        const pid_t pid = ::fork();
        if (pid == 0) {
            int failed = 0;
            std::thread other([&] { failed |= writer(p * 2 * kDates + kDates); });
            // Ranges never overlap: process 0 writes dates 0 to 79, process 1 writes 80 to 159,
            // each split in halves of 40 between its two threads.
            failed |= writer(p * 2 * kDates);
            other.join();
            ::_exit(failed);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // One store shared by two threads.
    RecordStore shared(folder);
    // Results of save are not checked here; the loop at the end finds any date that was not kept.
    const auto sharedWriter = [&](int first) {
        for (int d = first; d < first + kDates; ++d) {
            RecordKey key = kKey;
            key.date += d;
            shared.save(key, records(std::to_string(d)));
        }
    };
    // These two threads take dates 160 to 199 and 200 to 239, which completes the 6 * 40 = 240
    // read below.
    std::thread a(sharedWriter, 4 * kDates);
    std::thread b(sharedWriter, 5 * kDates);
    a.join();
    b.join();
    for (int d = 0; d < 6 * kDates; ++d) {
        RecordKey key = kKey;
        key.date += d;
        const auto back = shared.load(key);
        ASSERT_EQ(back.size(), 2U) << "date " << d;
        // The body carries its own date's number, so a record kept under another date would be
        // found.
        EXPECT_EQ(back[1].body, "{\"cd\":\"PELVANO\",\"t\":\"" + std::to_string(d) + "\"}");
    }
    EXPECT_EQ(shared.takeNotice(), "");
}

TEST(RecordStore, TheSettingChoosesTheFolderOrTurnsTheStoreOff) {
    // Turned off means a null pointer, which callers have to check before using the store.
    EXPECT_EQ(RecordStore::fromSetting("0"), nullptr);
    EXPECT_EQ(RecordStore::fromSetting("off"), nullptr);
    EXPECT_EQ(RecordStore::fromSetting("/tmp/x")->path(), "/tmp/x/registros.sqlite");
    // Fixed so that the fallback folder below does not depend on who runs the test.
    const ScopedEnv home("HOME", "/home/gerente");
    {
        const ScopedEnv xdg("XDG_CACHE_HOME", "/tmp/cache-xdg");
        EXPECT_EQ(RecordStore::defaultFolder(), "/tmp/cache-xdg/lumeto");
    }
    // A relative XDG_CACHE_HOME is no folder to trust.
    for (const char* xdg : {"relativa", ""}) {
        const ScopedEnv relative("XDG_CACHE_HOME", xdg);
        // An empty setting means the default folder, here under HOME because XDG_CACHE_HOME is
        // relative or empty.
        EXPECT_EQ(RecordStore::fromSetting("")->path(),
                  "/home/gerente/.cache/lumeto/registros.sqlite");
    }
}

TEST(RecordStore, OnlyTheLast35DaysAreRecent) {
    const DateDays today = daysFromCivil(2019, 3, 15);
    EXPECT_TRUE(recentDate(today, today));
    // A date still to come counts as recent too.
    EXPECT_TRUE(recentDate(today + 3, today));
    // Today is the first of the 35 days, so today - 34 is the last one inside and today - 35 the
    // first outside.
    EXPECT_TRUE(recentDate(today - 34, today));
    EXPECT_FALSE(recentDate(today - 35, today));
    EXPECT_FALSE(recentDate(today - 400, today));
}

} // namespace
} // namespace lumeto::dashboard
