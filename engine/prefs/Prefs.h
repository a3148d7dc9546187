#pragma once
// The key-value store of integers the game keeps between runs, one SQLite file in the user's data folder.

#include <functional>
#include <string>

// All calls are static and meant for the main thread; a lock makes them safe from other threads too.
// Until Open is called the store is an in-memory one, so tests and headless runs never touch the
// player's file by accident. Every SetInt is on disk when it returns (outside a transaction).
class Prefs {
public:
    static bool Open(const std::string& path);  // false when only an in-memory store could be had
    static void Close();                        // later calls use a fresh in-memory store

    static int GetInt(const std::string& key, int defaultValue);  // defaultValue when absent or unreadable
    static void SetInt(const std::string& key, int value);        // durable on return
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Runs changes as one: the sets and deletes inside land together when it returns true, or none
    // of them does (a failed write, an exception from changes, which then goes on to the caller).
    // Reads inside see the changes so far; a nested call joins the outer one.
    static bool Transaction(const std::function<void()>& changes);

    static std::string DefaultPath();  // <data folder>/mushroom-forest/prefs.sqlite, folder created
    static std::string Path();         // the open file; empty for an in-memory store
};
