#pragma once
// The key-value store of integers the game keeps between runs, one SQLite file in the user's data folder.

#include <functional>
#include <string>

// All calls are static and meant for the main thread; a lock makes them safe from other threads too.
// Until Open is called the store is an in-memory one, so tests and headless runs never touch the
// player's file by accident. Every write says whether it is on disk when it returns (outside a
// transaction; inside one, whether it was taken): false for a full disk, a file another process
// has locked (no waiting), a read-only file, or the in-memory stand-in for a file Open could not use.
class Prefs {
public:
    static bool Open(const std::string& path);  // false when only an in-memory store could be had
    static void Close();                        // later calls use a fresh in-memory store

    static int GetInt(const std::string& key, int defaultValue);  // defaultValue when absent or unreadable
    static bool SetInt(const std::string& key, int value);        // true: durable on return
    static bool HasKey(const std::string& key);
    static bool DeleteKey(const std::string& key);  // true: gone from the disk (absent keys included)
    static bool DeleteAll();                        // true: the disk holds no key

    // Runs changes as one: the sets and deletes inside land together when it returns true, or none
    // of them does (a failed write, an exception from changes, which then goes on to the caller).
    // Reads inside see the changes so far; a nested call joins the outer one. On a read-only file
    // it returns false without running changes.
    static bool Transaction(const std::function<void()>& changes);

    static std::string DefaultPath();  // prefs.sqlite in the platform's store folder, folder created
    static std::string Path();         // the open file; empty for an in-memory store
};
