#include "engine/prefs/Prefs.h"

#include "engine/core/Log.h"
#include "engine/core/PlatformFiles.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <mutex>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// CheckSchema accepts exactly these two columns, so a change here needs the same change there;
// otherwise a freshly made file would be judged corrupt the next time it is opened.
constexpr const char* kCreateTable = "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)";

// Milliseconds a call waits for another process's lock: long enough at start-up to ride out a
// passing writer, next to nothing once play runs, where every wait is a frozen frame.
constexpr int kOpenBusyWait = 2000;
constexpr int kBusyWait = 5;

// The connection and its cached statements; path is empty for an in-memory store.
struct Store {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    std::string path;
    int transactionDepth = 0;        // Transaction calls running
    bool transactionFailed = false;  // a write inside the running transaction failed
    bool readOnly = false;           // the file can be read but not written: every write fails
    bool notKept = false;            // an in-memory stand-in for a file that could not be used
    bool lockWarned = false;         // the warning about another process's lock was logged
};

// It is recursive because Transaction holds it while running the caller's changes, which call
// SetInt and the others on the same thread.
std::recursive_mutex& Mutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

Store& Current()
{
    static Store store;
    return store;
}

// Statements are finalized first, since sqlite3_close refuses to close a connection that still has
// some. Null pointers are harmless to both calls, so this also serves a store that was opened only
// halfway or not at all.
void Release(Store& s)
{
    for (sqlite3_stmt* stmt : {s.get, s.set, s.has, s.del, s.delAll}) sqlite3_finalize(stmt);
    sqlite3_close(s.db);
    s = Store{};
}

// How a file fared when we tried to use it. Corrupt files are moved aside; a file we could not
// judge (locked by another process, an I/O error) is left alone so a passing fault never hides
// the player's progress.
enum class Verdict { Good, Corrupt, Failed };

struct Attempt {
    Verdict verdict = Verdict::Failed;
    std::string reason;
};

Verdict FromCode(int rc)
{
    // The low byte of an extended result code is its primary code: 267 & 0xff is 11,
    // SQLITE_CORRUPT, so the finer variants fall into the same case.
    switch (rc & 0xff) {
    case SQLITE_OK: return Verdict::Good;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: return Verdict::Corrupt;
    default: return Verdict::Failed;
    }
}

// The message is copied into the Attempt, so the caller can close the connection afterwards and
// still report the reason.
Attempt Fail(sqlite3* db, int rc) { return {FromCode(rc), db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)}; }

// Runs one statement and hands each row to onRow; returns the SQLite result code.
template <class OnRow>
int Query(sqlite3* db, const char* sql, OnRow onRow)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    // A successful prepare enters the loop, each row keeps it going, and SQLITE_DONE or an error
    // ends it. If the prepare failed, the loop is skipped and its code is returned.
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW) onRow(stmt);
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string Text(sqlite3_stmt* stmt, int column)
{
    // SQLite's pointer lasts only until the statement moves on, hence the copy; a NULL column
    // gives an empty string.
    const unsigned char* t = sqlite3_column_text(stmt, column);
    return t ? reinterpret_cast<const char*>(t) : "";
}

// Checks that the file passes quick_check and holds our one table and nothing else; an empty
// database (a new or zero-length file) gets the table.
Attempt CheckSchema(sqlite3* db)
{
    std::string check;
    int rc = Query(db, "PRAGMA quick_check(1)", [&](sqlite3_stmt* st) { check = Text(st, 0); });
    if (rc != SQLITE_OK) return Fail(db, rc);
    if (check != "ok") return {Verdict::Corrupt, "integrity check: " + check};

    int objects = 0;
    bool foreign = false;
    rc = Query(db, "SELECT type, name, tbl_name, sql FROM sqlite_schema", [&](sqlite3_stmt* st) {
        ++objects;
        bool ourTable = Text(st, 0) == "table" && Text(st, 1) == "prefs";
        // The TEXT primary key makes SQLite add an index of its own, which has no SQL text. An
        // index somebody created by hand does have it and counts as foreign.
        bool ourIndex = Text(st, 0) == "index" && Text(st, 2) == "prefs" && sqlite3_column_type(st, 3) == SQLITE_NULL;
        if (!ourTable && !ourIndex) foreign = true;
    });
    if (rc != SQLITE_OK) return Fail(db, rc);
    if (objects == 0) {
        rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK ? Attempt{Verdict::Good, ""} : Fail(db, rc);
    }
    if (foreign) return {Verdict::Corrupt, "it holds tables other than prefs(key, value)"};

    struct Column {
        std::string name, type;
        bool notNull;
        bool key;
    };
    std::vector<Column> columns;
    rc = Query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* st) {
        // Field 5 of table_info is the column's place in the primary key counted from 1, and 0 for
        // a column outside it.
        columns.push_back({Text(st, 1), Text(st, 2), sqlite3_column_int(st, 3) != 0, sqlite3_column_int(st, 5) == 1});
    });
    if (rc != SQLITE_OK) return Fail(db, rc);
    bool right = columns.size() == 2 && columns[0].name == "key" && strcasecmp(columns[0].type.c_str(), "TEXT") == 0 &&
                 columns[0].key && columns[1].name == "value" && strcasecmp(columns[1].type.c_str(), "INTEGER") == 0 &&
                 columns[1].notNull && !columns[1].key;
    if (!right) return {Verdict::Corrupt, "its prefs table is not prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL)"};
    return {Verdict::Good, ""};
}

// Statements prepared before a failing one stay in the store; the callers pass it to Release,
// which finalizes them. The insert turns into an update when the key exists, so setting a key
// twice leaves one row.
Attempt Prepare(Store& s)
{
    struct {
        sqlite3_stmt** stmt;
        const char* sql;
    } statements[] = {
        {&s.get, "SELECT value FROM prefs WHERE key = ?1"},
        {&s.set, "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&s.has, "SELECT 1 FROM prefs WHERE key = ?1"},
        {&s.del, "DELETE FROM prefs WHERE key = ?1"},
        {&s.delAll, "DELETE FROM prefs"},
    };
    for (auto& [stmt, sql] : statements) {
        int rc = sqlite3_prepare_v3(s.db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        if (rc != SQLITE_OK) return Fail(s.db, rc);
    }
    return {Verdict::Good, ""};
}

// Write-ahead log with a sync on every commit: a set is on disk when it returns, at the cost of
// one fsync of the log. Where the log cannot be used (no shared memory), a rollback journal with
// full syncs gives the same promise.
Attempt SetDurable(sqlite3* db)
{
    std::string mode;
    int rc = Query(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* st) { mode = Text(st, 0); });
    if (rc != SQLITE_OK) return Fail(db, rc);
    if (strcasecmp(mode.c_str(), "wal") != 0) {
        Log::Info("Prefs: write-ahead log unavailable, using a rollback journal");
        rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return Fail(db, rc);
    }
    rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? Attempt{Verdict::Good, ""} : Fail(db, rc);
}

Attempt TryOpen(Store& s, const std::string& path)
{
    int rc =
        sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A file we may not open (no permission, an I/O error) says nothing about its content: it
        // stays where it is.
        Attempt a = Fail(s.db, rc);
        Release(s);
        return a;
    }
    sqlite3_busy_timeout(s.db, kOpenBusyWait);
    // Until the file is judged good, closing must not checkpoint: a bad file moves aside as it was.
    sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // SQLite opens a file it may not write read-only; its progress is still the player's to see.
    s.readOnly = sqlite3_db_readonly(s.db, "main") == 1;
    for (Attempt (*step)(sqlite3*) : {CheckSchema, SetDurable}) {
        if (s.readOnly && step == SetDurable) continue;  // its journal is as it was left
        Attempt a = step(s.db);
        if (a.verdict != Verdict::Good) {
            Release(s);
            return a;
        }
    }
    Attempt a = Prepare(s);
    if (a.verdict != Verdict::Good) {
        Release(s);
        return a;
    }
    sqlite3_db_config(s.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_busy_timeout(s.db, kBusyWait);
    s.path = path;
    return a;
}

// The path stays empty here, so Prefs::Path returns an empty string for a store in memory. On
// failure db is null again and the next call through Ready makes another try.
void OpenMemory(Store& s)
{
    int rc =
        sqlite3_open_v2(":memory:", &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(s.db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK && Prepare(s).verdict == Verdict::Good) return;
    Log::Error(std::string("Prefs: cannot create even an in-memory store: ") + sqlite3_errstr(rc));
    Release(s);
}

// Moves a bad store file aside to <path>.corrupt-<n>, n the first unused number, taking its
// journal files along: a log left behind would be replayed into the fresh store.
std::string MoveAside(const std::string& path)
{
    std::error_code ec;
    std::string target;
    for (int n = 1;; ++n) {
        target = path + ".corrupt-" + std::to_string(n);
        // A rename would replace an existing file, so both the name and its log must be unused:
        // with .corrupt-1 taken, the loop settles on .corrupt-2. symlink_status makes a dangling
        // link count as taken too.
        if (!fs::exists(fs::symlink_status(target, ec)) && !fs::exists(fs::symlink_status(target + "-wal", ec))) break;
    }
    fs::rename(path, target, ec);
    if (ec) return "";
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        std::string side = path + suffix;
        if (!fs::exists(fs::symlink_status(side, ec))) continue;
        fs::rename(side, target + suffix, ec);
        // A journal that cannot be moved along is deleted rather than left beside the fresh store.
        if (ec) fs::remove(side, ec);
    }
    return target;
}

// The store can still lack a database when even the in-memory one failed, so callers test db or
// their statement before using it.
Store& Ready()
{
    Store& s = Current();
    if (!s.db) {
        Log::Info("Prefs: no store opened; keeping preferences in memory");
        OpenMemory(s);
    }
    return s;
}

// Resets a cached statement whichever way the call leaves.
struct Bound {
    sqlite3_stmt* stmt;
    Bound(sqlite3_stmt* statement, const std::string& key) : stmt(statement)
    {
        // With SQLITE_STATIC SQLite keeps the pointer instead of copying the text, so the key must
        // outlive this object.
        sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    }
    ~Bound()
    {
        // A read that stopped at its row would otherwise keep its read transaction open, and the
        // statement could not be bound again for the next key.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    Bound(const Bound&) = delete;
    Bound& operator=(const Bound&) = delete;
};

bool Busy(int rc) { return (rc & 0xff) == SQLITE_BUSY; }

// Logs a failed call. Another process holding the file's lock is warned about once, until a write
// gets through again; every other failure is an error of its own.
void Report(Store& s, int rc, const std::string& what)
{
    if (Busy(rc)) {
        if (!s.lockWarned)
            Log::Warning("Prefs: " + s.path + " is locked by another process; changes are not saved while it holds it");
        s.lockWarned = true;
        return;
    }
    Log::Error("Prefs: " + what + " failed: " + sqlite3_errmsg(s.db));
}

std::string Quoted(const std::string& key) { return "\"" + key + "\""; }

// What a write that went through tells the caller: outside a transaction it is on disk now, inside
// one it lands with the commit. A stand-in store keeps nothing beyond the process.
bool Landed(Store& s)
{
    if (s.transactionDepth == 0) s.lockWarned = false;
    return !s.notKept;
}

void WriteFailed(Store& s) { s.transactionFailed = s.transactionFailed || s.transactionDepth > 0; }

// After a failed write SQLite may have ended the transaction itself; later writes must not land
// on their own, so they are skipped until the transaction is over. A read-only file takes none.
bool WritesSkipped(Store& s)
{
    if (s.readOnly) WriteFailed(s);
    return s.readOnly || (s.transactionDepth > 0 && s.transactionFailed);
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Ends a transaction without its changes; SQLite may already have rolled it back after a failure.
void RollBack(sqlite3* db, const std::string& why)
{
    // Autocommit is off only while a transaction is open, so ROLLBACK is not sent when SQLite has
    // already ended it.
    if (!sqlite3_get_autocommit(db)) Exec(db, "ROLLBACK");
    Log::Error("Prefs: a transaction was rolled back (" + why + "); the store is as it was before it");
}

}  // namespace

bool Prefs::Open(const std::string& path)
{
    std::lock_guard lock(Mutex());
    Store& s = Current();
    if (s.transactionDepth > 0) {
        Log::Error("Prefs: Open inside a transaction is refused; the store in use stays open");
        return false;
    }
    Release(s);

    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);

    Attempt a;
    if (path.empty()) a = {Verdict::Failed, "no path given"};
    else if (fs::is_directory(path, ec)) a = {Verdict::Failed, "it is a directory"};
    else a = TryOpen(s, path);

    if (a.verdict == Verdict::Corrupt) {
        std::string moved = MoveAside(path);
        if (moved.empty()) {
            a = {Verdict::Failed, a.reason + "; it could not be moved aside"};
        } else {
            Log::Warning("Prefs: store " + path + " is unusable (" + a.reason + "); moved it to " + moved +
                         " and started a fresh store");
            a = TryOpen(s, path);
        }
    }
    if (a.verdict == Verdict::Good) {
        if (s.readOnly)
            Log::Warning("Prefs: store " + path + " can be read but not written; showing what it holds, but " +
                         "nothing will be saved");
        return true;
    }

    Log::Error("Prefs: cannot use " + path + " (" + a.reason +
               "); keeping preferences in memory, they will not be saved");
    OpenMemory(s);
    s.notKept = true;
    return false;
}

void Prefs::Close()
{
    std::lock_guard lock(Mutex());
    if (Current().transactionDepth > 0) {
        Log::Error("Prefs: Close inside a transaction is refused");
        return;
    }
    Release(Current());
}

int Prefs::GetInt(const std::string& key, int defaultValue)
{
    std::lock_guard lock(Mutex());
    Store& s = Ready();
    if (!s.get) return defaultValue;
    Bound b(s.get, key);
    int rc = sqlite3_step(s.get);
    if (rc == SQLITE_DONE) return defaultValue;
    if (rc != SQLITE_ROW) {
        Report(s, rc, "reading " + Quoted(key));
        return defaultValue;
    }
    int type = sqlite3_column_type(s.get, 0);
    if (type != SQLITE_INTEGER) {
        std::string held = type == SQLITE_BLOB ? "a blob" : type == SQLITE_NULL ? "null" : "\"" + Text(s.get, 0) + "\"";
        Log::Warning("Prefs: \"" + key + "\" holds " + held + ", not an integer; reading it as " +
                     std::to_string(defaultValue));
        return defaultValue;
    }
    sqlite3_int64 v = sqlite3_column_int64(s.get, 0);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
        Log::Warning("Prefs: \"" + key + "\" holds " + std::to_string(v) + ", outside 32 bits; reading it as " +
                     std::to_string(defaultValue));
        return defaultValue;
    }
    return static_cast<int>(v);
}

bool Prefs::SetInt(const std::string& key, int value)
{
    std::lock_guard lock(Mutex());
    Store& s = Ready();
    if (!s.set || WritesSkipped(s)) return false;
    Bound b(s.set, key);
    sqlite3_bind_int(s.set, 2, value);
    if (int rc = sqlite3_step(s.set); rc != SQLITE_DONE) {
        WriteFailed(s);
        Report(s, rc, "writing " + Quoted(key));
        return false;
    }
    return Landed(s);
}

bool Prefs::HasKey(const std::string& key)
{
    std::lock_guard lock(Mutex());
    Store& s = Ready();
    if (!s.has) return false;
    Bound b(s.has, key);
    int rc = sqlite3_step(s.has);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) Report(s, rc, "looking up " + Quoted(key));
    return rc == SQLITE_ROW;
}

bool Prefs::DeleteKey(const std::string& key)
{
    std::lock_guard lock(Mutex());
    Store& s = Ready();
    if (!s.del || WritesSkipped(s)) return false;
    Bound b(s.del, key);
    if (int rc = sqlite3_step(s.del); rc != SQLITE_DONE) {
        WriteFailed(s);
        Report(s, rc, "deleting " + Quoted(key));
        return false;
    }
    return Landed(s);
}

bool Prefs::DeleteAll()
{
    std::lock_guard lock(Mutex());
    Store& s = Ready();
    if (!s.delAll || WritesSkipped(s)) return false;
    int rc = sqlite3_step(s.delAll);
    sqlite3_reset(s.delAll);
    if (rc != SQLITE_DONE) {
        WriteFailed(s);
        Report(s, rc, "deleting every key");
        return false;
    }
    return Landed(s);
}

bool Prefs::Transaction(const std::function<void()>& changes)
{
    std::lock_guard lock(Mutex());
    Store& s = Ready();
    if (!s.db) return false;
    if (s.transactionDepth > 0) {
        changes();
        return !s.transactionFailed;
    }
    if (s.readOnly) return false;  // warned about when it was opened
    if (int rc = sqlite3_exec(s.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
        if (Busy(rc)) Report(s, rc, "starting a transaction");
        else
            Log::Error(std::string("Prefs: cannot start a transaction: ") + sqlite3_errmsg(s.db) +
                       "; nothing was changed");
        return false;
    }
    s.transactionDepth = 1;
    s.transactionFailed = false;
    // An exception from changes rolls everything back on its way to the caller.
    struct Abandon {
        Store& s;
        bool armed = true;
        ~Abandon()
        {
            if (!armed) return;
            s.transactionDepth = 0;
            RollBack(s.db, "the changes threw");
        }
    } abandon{s};
    changes();
    abandon.armed = false;
    s.transactionDepth = 0;
    if (!s.transactionFailed && Exec(s.db, "COMMIT")) return Landed(s);
    RollBack(s.db,
             s.transactionFailed ? "a write in it failed" : std::string("committing failed: ") + sqlite3_errmsg(s.db));
    return false;
}

std::string Prefs::DefaultPath() { return PlatformFiles::StoreFolder() + "/prefs.sqlite"; }

std::string Prefs::Path()
{
    std::lock_guard lock(Mutex());
    return Current().path;
}
