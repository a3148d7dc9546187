#pragma once
// The key-value store of integers the game keeps between runs, one SQLite file in the user's data folder.

#include <string>

// All calls are static and meant for the main thread; a lock makes them safe from other threads too.
// Until Open is called the store is an in-memory one, so tests and headless runs never touch the
// player's file by accident. Every SetInt is on disk when it returns.
class Prefs {
public:
    static bool Open(const std::string& path);   // false when only an in-memory store could be had
    static void Close();                         // later calls use a fresh in-memory store

    static int GetInt(const std::string& key, int defaultValue);  // defaultValue when absent or unreadable
    static void SetInt(const std::string& key, int value);       // durable on return
    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    static std::string DefaultPath();            // <data folder>/mushroom-forest/prefs.sqlite, folder created
    static std::string Path();                   // the open file; empty for an in-memory store
};
