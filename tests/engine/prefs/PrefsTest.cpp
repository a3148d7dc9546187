/*
 * Checks a persistent key-to-int store through its static Prefs calls, and looks at the SQLite
 * file underneath through a separate raw connection. The store is state shared by the whole
 * process, so the fixture closes it around each test and gives each test its own temporary folder.
 * Tests typically open the store, write, close it, then reopen it or query the file directly, so
 * that a value held only in memory cannot pass for a saved one. Others kill a child process,
 * restrict or fill the disk, hold a lock or plant a bad file, then compare return values, log
 * lines and bytes on disk.
 */
#include "engine/prefs/Prefs.h"

#include "DiskFaults.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A plain SQLite connection, the way any other client would see a player's file.
class RawDb {
public:
    // sqlite3_open creates a missing database, which the helpers that build store files from
    // nothing rely on.
    explicit RawDb(const std::string& path) { sqlite3_open(path.c_str(), &db); }
    // A temporary such as RawDb(file).Query(...) closes at the end of its statement, so it holds
    // no lock when the store is used next.
    ~RawDb() { sqlite3_close(db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Runs one or more statements separated by semicolons. On success error stays null; the
    // message is streamed only when the check fails, and sqlite3_free accepts null.
    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(error, nullptr) << error << " in " << sql;
        sqlite3_free(error);
    }

    // Returns each row as text, whatever the column's type, so an integer 5 compares equal to "5"
    // in the expected rows. An SQL NULL comes back as an empty string.
    Rows Query(const std::string& sql)
    {
        Rows rows;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string>& row = rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                // The explicit byte count keeps text after an embedded NUL, which the literal keys
                // test needs. The text is fetched first because that call may convert the value
                // and so change its length.
                row.emplace_back(text ? text : "", sqlite3_column_bytes(stmt, c));
            }
        }
        sqlite3_finalize(stmt);
        return rows;
    }

    sqlite3* db = nullptr;
};

// A file that cannot be opened reads as an empty string, so a test that depends on real content
// has to check for that itself.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of this statement, so the bytes are in
    // the file before the function returns.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets an environment variable for the scope, or unsets it for nullopt.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name(name)
    {
        // The old value is copied into a string before setenv runs, since the pointer from getenv
        // may not survive a change to the environment.
        if (const char* old = std::getenv(name)) previous = old;
        if (value) setenv(name, value->c_str(), 1);
        else unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (previous) setenv(name, previous->c_str(), 1);
        else unsetenv(name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name;
    // Empty means the variable was not set at all, which the destructor restores by unsetting it.
    // A variable set to an empty string is remembered as such.
    std::optional<std::string> previous;
};

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Drops whatever store an earlier test or a call before Open left behind, the in-memory
        // one included.
        Prefs::Close();
        std::string pattern = (fs::temp_directory_path() / "prefs-test-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern must be a writable string and afterwards
        // holds the real folder name.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // Only a path so far: no file exists here until a test opens the store or writes one
        // itself.
        file = dir + "/prefs.sqlite";
    }
    void TearDown() override
    {
        // The store lets go of its file before the folder is deleted under it.
        Prefs::Close();
        fs::remove_all(dir);
    }

    std::string dir;
    std::string file;
};

TEST_F(PrefsTest, FirstRunReadsDefaultsAndCreatesOneTable)
{
    // Neither new nor folder exists yet, so Open has to create both levels before the file.
    std::string nested = dir + "/new/folder/prefs.sqlite";
    ASSERT_TRUE(Prefs::Open(nested));
    EXPECT_EQ(Prefs::Path(), nested);
    EXPECT_FALSE(Prefs::HasKey("CMusic"));
    EXPECT_EQ(Prefs::GetInt("CMusic", 5), 5);
    EXPECT_EQ(Prefs::GetInt("CShadows", -1), -1);
    Prefs::Close();

    RawDb raw(nested);
    // Indexes are left out because SQLite makes one of its own for a TEXT primary key.
    EXPECT_EQ(raw.Query("SELECT type, name FROM sqlite_schema WHERE type <> 'index'"), (Rows{{"table", "prefs"}}));
    // The column name notnull is quoted because it is also an SQL keyword. The key column reports
    // 0 there: in SQLite a TEXT primary key does not imply NOT NULL.
    EXPECT_EQ(raw.Query("SELECT name, type, \"notnull\", pk FROM pragma_table_info('prefs')"),
              (Rows{{"key", "TEXT", "0", "1"}, {"value", "INTEGER", "1", "0"}}));
}

TEST_F(PrefsTest, SetGetHasDeleteAndDeleteAllPersist)
{
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetInt("playerMushrooms", 12);
    Prefs::SetInt("playerMushrooms", 13);
    Prefs::SetInt("max", INT_MAX);
    Prefs::SetInt("min", INT_MIN);
    Prefs::SetInt("zero", 0);
    Prefs::SetInt("Zero", -1);
    EXPECT_EQ(Prefs::GetInt("playerMushrooms", 0), 13);
    EXPECT_TRUE(Prefs::HasKey("zero"));
    EXPECT_EQ(Prefs::GetInt("zero", 7), 0);   // a stored 0 is not the default
    EXPECT_EQ(Prefs::GetInt("Zero", 7), -1);  // keys are case-sensitive

    Prefs::DeleteKey("zero");
    // Deleting a key that was never stored must do no harm to the others.
    Prefs::DeleteKey("never-set");
    EXPECT_FALSE(Prefs::HasKey("zero"));
    EXPECT_TRUE(Prefs::HasKey("Zero"));
    Prefs::Close();

    ASSERT_TRUE(Prefs::Open(file));
    EXPECT_EQ(Prefs::GetInt("playerMushrooms", 0), 13);
    EXPECT_EQ(Prefs::GetInt("max", 0), INT_MAX);
    EXPECT_EQ(Prefs::GetInt("min", 0), INT_MIN);
    EXPECT_FALSE(Prefs::HasKey("zero"));

    // Clears a store that was just reopened, writes one key and reopens again, so both the
    // deletion and the later write are proved to have reached the file.
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("max"));
    Prefs::SetInt("CMusic", 5);
    Prefs::Close();

    ASSERT_TRUE(Prefs::Open(file));
    EXPECT_FALSE(Prefs::HasKey("playerMushrooms"));
    EXPECT_EQ(Prefs::GetInt("CMusic", 0), 5);
    Prefs::Close();
    EXPECT_EQ(RawDb(file).Query("SELECT key, value FROM prefs"), (Rows{{"CMusic", "5"}}));
}

TEST_F(PrefsTest, KeysAreStoredLiterally)
{
    const std::vector<std::string> keys = {
        "it's",
        "\"quoted\"",
        "'; DROP TABLE prefs; --",
        "x', 1); DELETE FROM prefs; --",
        "%",
        "_",
        "",
        "m7",
        "грибы 蘑菇",
        std::string("nul\0inside", 10),
        "nul",
    };
    ASSERT_TRUE(Prefs::Open(file));
    // Each key gets its own value, so two keys taken for one would show up. If the key with the
    // NUL inside were cut at the NUL, it would become "nul" and its 109 would be overwritten by
    // 110.
    for (size_t i = 0; i < keys.size(); ++i) Prefs::SetInt(keys[i], static_cast<int>(i) + 100);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(Prefs::HasKey(keys[i])) << i;
        EXPECT_EQ(Prefs::GetInt(keys[i], -1), static_cast<int>(i) + 100) << i;
    }
    // Lookups that would match something if the key were spliced into the SQL or used as a pattern.
    for (const std::string unknown : {"' OR '1'='1", "m%", "m_", "M7"}) {
        // Used as LIKE patterns, "m%" and "m_" would both find the stored "m7", and so would "M7",
        // because LIKE ignores ASCII case.
        EXPECT_FALSE(Prefs::HasKey(unknown)) << unknown;
        EXPECT_EQ(Prefs::GetInt(unknown, -1), -1) << unknown;
    }
    Prefs::Close();

    // The values rise in the order the keys were written, so sorting by value gives the rows back
    // in the order of the list.
    Rows stored = RawDb(file).Query("SELECT key FROM prefs ORDER BY value");
    ASSERT_EQ(stored.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(stored[i][0], keys[i]) << i;
}

namespace {
// Runs work in a child process and kills it (SIGKILL) once work calls its argument, the moment
// the test is about; work never returns on its own.
void KilledWhileWorking(const std::function<void(const std::function<void()>& ready)>& work)
{
    // The child writes one byte to this pipe when it reaches the moment to be killed, and the
    // parent blocks on the other end until then, so no sleep or timing guess is involved.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        work([&] {
            char byte = 1;
            if (write(ready[1], &byte, 1) != 1) _exit(1);
            // Holds the child inside the callback, so no destructor, commit or Close after this
            // point can run before the kill.
            for (;;) pause();
        });
        // Reached only if work returned without calling ready. _exit skips exit handlers and keeps
        // the child from carrying on with the parent's test run.
        _exit(1);
    }
    // The parent has to drop its own copy of the write end. Otherwise a child that died early
    // would leave the read below waiting forever instead of returning 0.
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child never got there";
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Makes sure the signal ended the child, not an exit of its own that might have tidied up
    // first.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}
}  // namespace

TEST_F(PrefsTest, SetSurvivesTheProcessBeingKilledRightAfter)
{
    // The child never calls Close, so the values can only be found later if each SetInt had
    // already handed its change to the operating system when it returned.
    KilledWhileWorking([this](const std::function<void()>& ready) {
        Prefs::Open(file);
        Prefs::SetInt("playerSPoint", 3);
        Prefs::SetInt("playerMushrooms", 42);
        ready();
    });

    // Read through a raw connection first, so the result does not depend on anything Prefs does on
    // opening.
    EXPECT_EQ(RawDb(file).Query("SELECT value FROM prefs WHERE key = 'playerMushrooms'"), (Rows{{"42"}}));
    ASSERT_TRUE(Prefs::Open(file));
    EXPECT_EQ(Prefs::GetInt("playerSPoint", 0), 3);
    EXPECT_EQ(Prefs::GetInt("playerMushrooms", 0), 42);
}

TEST_F(PrefsTest, ATransactionLandsWhole)
{
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetInt("playerMushrooms", 12);
    Prefs::SetInt("CMusic", 7);
    bool sawOwnChanges = false;
    EXPECT_TRUE(Prefs::Transaction([&] {
        Prefs::DeleteAll();
        // Written again after the deletion in the same transaction: CMusic ends as 7 while
        // playerMushrooms is gone, and other readers see the two changes land together.
        Prefs::SetInt("CMusic", 7);
        EXPECT_TRUE(Prefs::Transaction([] { Prefs::SetInt("CCamera", 3); })) << "a nested call joins";
        sawOwnChanges = !Prefs::HasKey("playerMushrooms") && Prefs::GetInt("CCamera", 0) == 3;
    }));
    EXPECT_TRUE(sawOwnChanges) << "reads inside see the changes so far";
    Prefs::Close();
    EXPECT_EQ(RawDb(file).Query("SELECT key, value FROM prefs ORDER BY key"),
              (Rows{{"CCamera", "3"}, {"CMusic", "7"}}));
}

TEST_F(PrefsTest, AFailedTransactionLeavesTheOldStore)
{
    struct Case {
        const char* what;
        // True when the case's own exception is expected to come out of Transaction; false when
        // Transaction should report the failure by returning false.
        bool throws;
        std::function<void()> changes;
    } cases[] = {
        {"the changes throw", true,
         [] {
             Prefs::DeleteAll();
             Prefs::SetInt("CMusic", 1);
             throw std::runtime_error("no");
         }},
        {"a nested transaction throws", true,
         [] {
             Prefs::SetInt("CMusic", 1);
             // The exception passes through both levels, so the outer write of CMusic made before
             // the nested call must be undone as well.
             Prefs::Transaction([] {
                 Prefs::DeleteAll();
                 throw std::runtime_error("no");
             });
         }},
        {"a write is refused", false,
         [] {
             Prefs::DeleteAll();
             // The trigger set up below refuses this key. Its ABORT undoes just the one statement
             // and leaves the transaction open, so the DeleteAll before it is undone only if the
             // whole transaction is rolled back.
             Prefs::SetInt("refused", 1);
             Prefs::SetInt("CMusic", 1);  // skipped after the failure
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prefs::Close();
        // A new file for each case also gets rid of the trigger added by the case before.
        fs::remove(file);
        ASSERT_TRUE(Prefs::Open(file));
        Prefs::SetInt("playerMushrooms", 12);
        Prefs::SetInt("CMusic", 7);
        // A trigger added behind the store's back makes one key's write fail the way a full disk would.
        RawDb(file).Exec("CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'refused' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        LogCapture log;
        if (c.throws) {
            EXPECT_THROW(Prefs::Transaction(c.changes), std::runtime_error) << "the exception reaches the caller";
        } else {
            EXPECT_FALSE(Prefs::Transaction(c.changes));
        }
        EXPECT_TRUE(log.Contains("a transaction was rolled back"));
        // Checked twice: here through the store that is still open, then in the file after
        // closing, so neither view may keep part of the failed changes.
        EXPECT_EQ(Prefs::GetInt("playerMushrooms", 0), 12);
        EXPECT_EQ(Prefs::GetInt("CMusic", 0), 7);
        Prefs::Close();
        EXPECT_EQ(RawDb(file).Query("SELECT key, value FROM prefs ORDER BY key"),
                  (Rows{{"CMusic", "7"}, {"playerMushrooms", "12"}}));
    }
}

TEST_F(PrefsTest, AProcessKilledInsideATransactionLeavesTheOldStore)
{
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetInt("playerMushrooms", 12);
    Prefs::SetInt("CMusic", 7);
    // Closed before the fork inside KilledWhileWorking, because an SQLite connection must not be
    // carried into a child process.
    Prefs::Close();
    KilledWhileWorking([this](const std::function<void()>& ready) {
        Prefs::Open(file);
        Prefs::Transaction([&] {
            Prefs::DeleteAll();
            Prefs::SetInt("CMusic", 1);
            // Called with the transaction still open, so the child dies after the changes were
            // made but before any commit.
            ready();
        });
    });

    ASSERT_TRUE(Prefs::Open(file));
    EXPECT_EQ(Prefs::GetInt("playerMushrooms", 0), 12);
    EXPECT_EQ(Prefs::GetInt("CMusic", 0), 7);
}

// Every write says whether it reached the disk: a full disk refuses it and the store keeps what it
// had; once space is free again the same writes go through.
TEST_F(PrefsTest, WritesReportWhetherTheyReachedTheDisk)
{
    DiskFaults faults;
    ASSERT_TRUE(Prefs::Open(file));
    ASSERT_TRUE(Prefs::SetInt("playerMushrooms", 1));
    ASSERT_TRUE(Prefs::SetInt("m2", 1));

    DiskFaults::Full(true);
    {
        LogCapture log;
        EXPECT_FALSE(Prefs::SetInt("playerMushrooms", 4));
        EXPECT_FALSE(Prefs::SetInt("m3", 1));
        EXPECT_FALSE(Prefs::DeleteKey("m2"));
        EXPECT_FALSE(Prefs::DeleteAll());
        // The lambda ignores what SetInt returns, so Transaction itself has to notice the refused
        // write and report it.
        EXPECT_FALSE(Prefs::Transaction([] { Prefs::SetInt("playerSPoint", 2); }));
        EXPECT_TRUE(log.Contains("database or disk is full")) << "each failure names its reason";
    }
    // Still 1 and not 4: a refused write must not linger in memory as if it had been saved.
    EXPECT_EQ(Prefs::GetInt("playerMushrooms", 0), 1);
    EXPECT_FALSE(Prefs::HasKey("m3"));
    EXPECT_TRUE(Prefs::HasKey("m2"));

    DiskFaults::Full(false);
    EXPECT_TRUE(Prefs::SetInt("playerMushrooms", 4));
    EXPECT_TRUE(Prefs::Transaction([] { Prefs::SetInt("playerSPoint", 2); }));
    EXPECT_TRUE(Prefs::DeleteKey("m2"));
    Prefs::Close();
    EXPECT_EQ(RawDb(file).Query("SELECT key, value FROM prefs ORDER BY key"),
              (Rows{{"playerMushrooms", "4"}, {"playerSPoint", "2"}}));

    // With no file opened the memory store reports success. After a failed Open it keeps values
    // too, but returns false, as the unusable path test checks.
    EXPECT_TRUE(Prefs::SetInt("CMusic", 3)) << "the in-memory store of tests keeps what it is given";
}

// A file the player may read but not write still shows its progress, with one warning; one that
// may not be read at all is left alone. Neither is taken for corrupt and moved aside.
TEST_F(PrefsTest, AReadOnlyOrUnreadableFileIsLeftInPlace)
{
    struct Case {
        DiskFaults::Access access;
        // The result expected from Open; it also decides which checks on the open store apply
        // below.
        bool opens;
        LogLevel level;
        int music;  // what the store shows
    } cases[] = {
        {DiskFaults::Access::ReadOnly, true, LogLevel::Warning, 7},
        {DiskFaults::Access::Unreadable, false, LogLevel::Error, 5},
    };
    DiskFaults faults;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.access));
        Prefs::Close();
        fs::remove_all(dir);
        fs::create_directory(dir);
        ASSERT_TRUE(Prefs::Open(file));
        Prefs::SetInt("CMusic", 7);
        Prefs::SetInt("playerMushrooms", 12);
        Prefs::Close();
        // Taken before access is restricted, to show at the end that neither opening nor refused
        // writes changed a byte.
        const std::string before = ReadBytes(file);

        DiskFaults::Restrict(file, c.access);
        {
            LogCapture log;
            EXPECT_EQ(Prefs::Open(file), c.opens);
            auto lines = log.Lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].first, c.level);
            EXPECT_NE(lines[0].second.find(file), std::string::npos) << lines[0].second;
            // The stored 7 shows through a read-only file. For an unreadable one the caller's
            // default of 5 comes back.
            EXPECT_EQ(Prefs::GetInt("CMusic", 5), c.music);
            if (c.opens) {
                EXPECT_EQ(Prefs::Path(), file);
                EXPECT_EQ(Prefs::GetInt("playerMushrooms", 0), 12);
                EXPECT_FALSE(Prefs::SetInt("CMusic", 2));
                EXPECT_FALSE(Prefs::Transaction([] { Prefs::SetInt("CMusic", 2); }));
                EXPECT_EQ(Prefs::GetInt("CMusic", 5), 7);
                EXPECT_EQ(log.Lines().size(), 1u) << "warned once, when it was opened";
            } else {
                EXPECT_FALSE(Prefs::SetInt("CMusic", 2)) << "held in memory only";
            }
        }
        Prefs::Close();
        // Access is restored before the bytes are read back for the comparison.
        DiskFaults::Clear();
        EXPECT_FALSE(fs::exists(file + ".corrupt-1"));
        EXPECT_TRUE(ReadBytes(file) == before);
    }
}

// Another process holding the file's write lock makes each write fail at once, not after a wait;
// the lock is warned about once, and writes go through again when it lets go.
TEST_F(PrefsTest, AFileLockedByAnotherProcessRefusesWritesWithOneWarning)
{
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetInt("CMusic", 7);
    {
        RawDb other(file);
        // BEGIN IMMEDIATE takes the write lock at once, and leaving the transaction open holds it.
        // SQLite treats a second connection in this process as it would another process.
        other.Exec("BEGIN IMMEDIATE; INSERT INTO prefs VALUES('theirs', 1)");
        LogCapture log;
        for (const char* key : {"CMusic", "CControls", "CCamera", "CGL"}) EXPECT_FALSE(Prefs::SetInt(key, 2)) << key;
        EXPECT_FALSE(Prefs::Transaction([] { Prefs::SetInt("playerSPoint", 2); }));
        EXPECT_EQ(Prefs::GetInt("CMusic", 5), 7) << "reads go on";
        auto lines = log.Lines();
        // Four single writes and one transaction were refused, yet only one line may be logged.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, LogLevel::Warning);
        EXPECT_NE(lines[0].second.find("locked by another process"), std::string::npos) << lines[0].second;
        other.Exec("COMMIT");
    }
    EXPECT_TRUE(Prefs::SetInt("CMusic", 2));
    EXPECT_TRUE(Prefs::Transaction([] { Prefs::SetInt("playerSPoint", 2); }));
    EXPECT_EQ(Prefs::GetInt("CMusic", 5), 2);
    // The other connection's committed row is visible without reopening the store.
    EXPECT_EQ(Prefs::GetInt("theirs", 0), 1);
}

// Writes a store file that must be moved aside.
struct BadFile {
    const char* name;
    void (*make)(const std::string& path);
};

void MakeGarbage(const std::string& path)
{
    std::string bytes;
    // A fixed formula, so every run gets the same bytes. They begin 13, 252, which cannot be taken
    // for the "SQLite format 3" text that opens a real database.
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>((i * 7919 + 13) % 256);
    WriteBytes(path, bytes);
}

void MakeWrongTable(const std::string& path)
{
    RawDb(path).Exec("CREATE TABLE settings(name TEXT, amount INTEGER); INSERT INTO settings VALUES('CMusic', 5)");
}

void MakeWrongColumns(const std::string& path)
{
    // The table and column names are right, but value is TEXT and key is no primary key, so
    // checking names alone would not catch it.
    RawDb(path).Exec("CREATE TABLE prefs(key TEXT, value TEXT); INSERT INTO prefs VALUES('CMusic', '5')");
}

void MakeExtraTable(const std::string& path)
{
    // Here prefs itself is exactly right; only the extra table makes the file a foreign one.
    RawDb(path).Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL); CREATE TABLE notes(t TEXT)");
}

void MakeDamagedPages(const std::string& path)
{
    RawDb(path).Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                     "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000)"
                     "INSERT INTO prefs SELECT 'key' || i, i FROM c");
    std::string bytes = ReadBytes(path);
    // The 2000 rows are there to make the file large enough: the bytes damaged next must lie
    // inside it, well past the first page.
    ASSERT_GT(bytes.size(), 4096u * 8);
    // Counting in pages of 4096 bytes, this overwrites bytes 20580 to 22579, all within the sixth
    // page. The first page, with the header and schema, stays intact, so the damage does not show
    // from the table definitions alone.
    bytes.replace(4096 * 5 + 100, 2000, 2000, '\xff');
    WriteBytes(path, bytes);
}

const BadFile kBadFiles[] = {
    {"garbage bytes", MakeGarbage},
    {"a database without the prefs table", MakeWrongTable},
    {"a prefs table with the wrong columns", MakeWrongColumns},
    {"a second table beside prefs", MakeExtraTable},
    {"damaged pages", MakeDamagedPages},
};

TEST_F(PrefsTest, CorruptFileIsMovedAsideAndAFreshStoreUsed)
{
    for (const BadFile& bad : kBadFiles) {
        SCOPED_TRACE(bad.name);
        // Emptied for each case so that the moved copy gets the number 1 every time.
        fs::remove_all(dir);
        fs::create_directory(dir);
        bad.make(file);
        std::string original = ReadBytes(file);
        std::string moved = file + ".corrupt-1";

        {
            LogCapture log;
            EXPECT_TRUE(Prefs::Open(file));
            auto lines = log.Lines();
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].first, LogLevel::Warning);
            // The trailing space matters: the moved copy's name starts with the same path, so
            // without it that name alone would satisfy the check.
            EXPECT_NE(lines[0].second.find(file + " "), std::string::npos) << lines[0].second;
            EXPECT_NE(lines[0].second.find(moved), std::string::npos) << lines[0].second;
        }
        EXPECT_TRUE(ReadBytes(moved) == original);  // not printed: binary
        // Some of the bad files hold CMusic or key1. Neither may turn up in the fresh store, since
        // nothing is salvaged from a rejected file.
        EXPECT_FALSE(Prefs::HasKey("CMusic"));
        EXPECT_FALSE(Prefs::HasKey("key1"));
        Prefs::SetInt("CMusic", 8);
        Prefs::Close();

        LogCapture log;
        ASSERT_TRUE(Prefs::Open(file));
        // The fresh store must pass the same checks on its next opening, without being moved aside
        // again.
        EXPECT_TRUE(log.Lines().empty());
        EXPECT_EQ(Prefs::GetInt("CMusic", 5), 8);
        Prefs::Close();
    }
}

TEST_F(PrefsTest, MovedCopiesAreNeverOverwritten)
{
    // Number 1 is already taken, so the two bad files below have to go to 2 and 3. Each Open
    // leaves a fresh store at the path, which the next WriteBytes replaces.
    WriteBytes(file + ".corrupt-1", "left from an earlier run");
    WriteBytes(file, "first bad file");
    Prefs::Open(file);
    Prefs::Close();
    WriteBytes(file, "second bad file");
    Prefs::Open(file);
    Prefs::Close();

    EXPECT_EQ(ReadBytes(file + ".corrupt-1"), "left from an earlier run");
    EXPECT_EQ(ReadBytes(file + ".corrupt-2"), "first bad file");
    EXPECT_EQ(ReadBytes(file + ".corrupt-3"), "second bad file");
}

TEST_F(PrefsTest, UncheckpointedLogOfABadFileMovesWithIt)
{
    // A foreign database in WAL mode whose last row lives only in its log, as a kill leaves it.
    std::string savedMain = dir + "/saved", savedLog = dir + "/saved-wal";
    {
        RawDb raw(file);
        raw.Exec("CREATE TABLE settings(name TEXT, amount INTEGER); INSERT INTO settings VALUES('inMainFile', 1);"
                 "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                 "INSERT INTO settings VALUES('onlyInLog', 2)");
        // Copied while the connection is open, because closing the last connection folds the log
        // into the main file and deletes it. The copies are put back under the original names once
        // it has closed.
        fs::copy_file(file, savedMain);
        fs::copy_file(file + "-wal", savedLog);
    }
    fs::rename(savedMain, file);
    fs::rename(savedLog, file + "-wal");
    std::string log = ReadBytes(file + "-wal");
    ASSERT_FALSE(log.empty());

    ASSERT_TRUE(Prefs::Open(file));
    // SQLite finds a log by the database's name plus "-wal", so the log must take the moved name
    // too or its row is lost. The bytes are compared before the query below, which may fold the
    // log in when its connection closes.
    EXPECT_TRUE(ReadBytes(file + ".corrupt-1-wal") == log);
    EXPECT_EQ(RawDb(file + ".corrupt-1").Query("SELECT name FROM settings"), (Rows{{"inMainFile"}, {"onlyInLog"}}));
    Prefs::SetInt("CMusic", 4);
    EXPECT_EQ(Prefs::GetInt("CMusic", 5), 4);
}

TEST_F(PrefsTest, UnusablePathFallsBackToMemory)
{
    WriteBytes(dir + "/plain-file", "x");
    // The first is a folder, not a file; the second lies beneath a plain file, so its parent
    // folder can never be created.
    const std::string paths[] = {dir, dir + "/plain-file/prefs.sqlite", ""};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_FALSE(Prefs::Open(path));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].first, LogLevel::Error);
        EXPECT_NE(log.Lines()[0].second.find(path), std::string::npos);
        EXPECT_EQ(Prefs::Path(), "");
        EXPECT_FALSE(Prefs::SetInt("CMusic", 3)) << "not on disk";
        EXPECT_EQ(Prefs::GetInt("CMusic", 5), 3);
        Prefs::Close();
    }
    // The folder given as a path must still be in place: it is unusable, not corrupt, and so is
    // not moved aside.
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(ReadBytes(dir + "/plain-file"), "x");
    EXPECT_FALSE(fs::exists(dir + ".corrupt-1"));
}

TEST_F(PrefsTest, HandEditedValuesOutsideInt32ReadAsDefault)
{
    {
        RawDb raw(file);
        raw.Exec("CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
                 "INSERT INTO prefs VALUES ('max', 2147483647), ('min', -2147483648), ('digits', '42'),"
                 "('tooBig', 2147483648), ('tooSmall', -2147483649), ('huge', 9223372036854775807),"
                 "('fraction', 3.5), ('word', 'five'), ('bytes', x'0102')");
    }
    // The default passed below is -7, which no row holds, so getting it back proves that the
    // stored value was rejected. The integer column keeps 3.5, 'five' and the blob in their own
    // types, since none converts to an integer without loss.
    struct Case {
        const char* key;
        int expected;
        bool warns;
    };
    const Case cases[] = {
        {"max", INT_MAX, false},
        {"min", INT_MIN, false},
        {"digits", 42, false},  // the column's integer affinity
                                // turned the text into a number
        {"tooBig", -7, true},
        {"tooSmall", -7, true},
        {"huge", -7, true},
        {"fraction", -7, true},
        {"word", -7, true},
        {"bytes", -7, true},
    };
    ASSERT_TRUE(Prefs::Open(file));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        LogCapture log;
        EXPECT_EQ(Prefs::GetInt(c.key, -7), c.expected);
        // A value that cannot be read as an int still counts as present; only GetInt falls back.
        EXPECT_TRUE(Prefs::HasKey(c.key));
        auto lines = log.Lines();
        ASSERT_EQ(lines.size(), c.warns ? 1u : 0u);
        if (c.warns) {
            EXPECT_EQ(lines[0].first, LogLevel::Warning);
            EXPECT_NE(lines[0].second.find(c.key), std::string::npos);
        }
    }
}

TEST_F(PrefsTest, CallsBeforeOpenUseMemoryAndNeverTheUsersFile)
{
    // Both variables point into the test's folder, so a store file created by mistake would show
    // up in the emptiness check below and not land in the real home folder.
    ScopedEnv home("HOME", dir);
    ScopedEnv data("XDG_DATA_HOME", dir + "/data");
    Prefs::SetInt("playerMushrooms", 9);
    EXPECT_EQ(Prefs::GetInt("playerMushrooms", 0), 9);
    EXPECT_EQ(Prefs::Path(), "");
    EXPECT_TRUE(fs::is_empty(dir));

    Prefs::Close();
    // The memory store lasts only until Close.
    EXPECT_FALSE(Prefs::HasKey("playerMushrooms"));
}

TEST_F(PrefsTest, DefaultPathIsInTheUsersDataFolder)
{
    struct Case {
        std::optional<std::string> xdg;
        std::string expected;
    };
    const Case cases[] = {
        {dir + "/xdg", dir + "/xdg/mushroom-forest/prefs.sqlite"},
        {std::nullopt, dir + "/home/.local/share/mushroom-forest/prefs.sqlite"},
        {"", dir + "/home/.local/share/mushroom-forest/prefs.sqlite"},
        {"relative/data",
         dir + "/home/.local/share/mushroom-forest/prefs.sqlite"},  // ignored, as relative ones must be
    };
    ScopedEnv home("HOME", dir + "/home");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("(unset)"));
        // Set anew for each case and restored at the end of the iteration, while HOME stays fixed
        // for the whole loop.
        ScopedEnv data("XDG_DATA_HOME", c.xdg);
        EXPECT_EQ(Prefs::DefaultPath(), c.expected);
        // No store is opened here, so asking for the path must itself create the folder.
        EXPECT_TRUE(fs::is_directory(fs::path(c.expected).parent_path()));
    }
}

// Gives each pair its own key, such as "2_13" for thread 2 and step 13, and lets the final check
// rebuild the keys the workers used.
std::string WorkerKey(int thread, int i) { return std::to_string(thread).append("_").append(std::to_string(i)); }

TEST_F(PrefsTest, WorkerThreadsCanShareTheStore)
{
    ASSERT_TRUE(Prefs::Open(file));
    constexpr int kThreads = 4;
    constexpr int kSets = 25;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < kSets; ++i) {
                std::string key = WorkerKey(t, i);
                // Values stay distinct because kSets is below 1000: thread 2 at step 13 stores
                // 2013. The results are not checked here but on the main thread, once all workers
                // have been joined.
                Prefs::SetInt(key, t * 1000 + i);
                Prefs::GetInt(key, 0);
            }
        });
    }
    for (std::thread& w : workers) w.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kSets; ++i) EXPECT_EQ(Prefs::GetInt(WorkerKey(t, i), -1), t * 1000 + i);
}

}  // namespace
