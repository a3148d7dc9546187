#pragma once
// SQLite's file layer as a disk in trouble answers it. Installed once as the default layer, it hands
// every call to the system's own layer until a test asks for a fault: a full disk (each write
// fails with SQLITE_FULL, as ENOSPC does), or one database file that the user may read but not
// write (opened read-only, as SQLite does when it may not open a file for writing) or not read at
// all (SQLITE_CANTOPEN). Faults are cleared by Clear() or a DiskFaults going out of scope.

#include <sqlite3.h>

#include <string>

class DiskFaults {
public:
    enum class Access { Normal, ReadOnly, Unreadable };

    DiskFaults() { Install(); }
    ~DiskFaults() { Clear(); }
    DiskFaults(const DiskFaults&) = delete;
    DiskFaults& operator=(const DiskFaults&) = delete;

    static void Full(bool full) { State().full = full; }  // writes fail while true
    static void Restrict(const std::string& path, Access access)
    {
        State().path = path;
        State().access = access;
    }
    static void Clear() { State() = {}; }

private:
    struct Faults {
        bool full = false;
        std::string path;
        Access access = Access::Normal;
    };
    // The layer's file: ours in front, the system layer's right behind it.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    static Faults& State()
    {
        static Faults faults;
        return faults;
    }
    static sqlite3_vfs*& Real()
    {
        static sqlite3_vfs* real = nullptr;
        return real;
    }
    static sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Close(sqlite3_file* f) { return R(f)->pMethods->xClose(R(f)); }
    static int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return R(f)->pMethods->xRead(R(f), p, n, at); }
    static int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at)
    {
        if (State().full) return SQLITE_FULL;
        return R(f)->pMethods->xWrite(R(f), p, n, at);
    }
    static int Truncate(sqlite3_file* f, sqlite3_int64 n) { return R(f)->pMethods->xTruncate(R(f), n); }
    static int Sync(sqlite3_file* f, int flags) { return R(f)->pMethods->xSync(R(f), flags); }
    static int FileSize(sqlite3_file* f, sqlite3_int64* n) { return R(f)->pMethods->xFileSize(R(f), n); }
    static int Lock(sqlite3_file* f, int l) { return R(f)->pMethods->xLock(R(f), l); }
    static int Unlock(sqlite3_file* f, int l) { return R(f)->pMethods->xUnlock(R(f), l); }
    static int CheckReservedLock(sqlite3_file* f, int* out) { return R(f)->pMethods->xCheckReservedLock(R(f), out); }
    static int FileControl(sqlite3_file* f, int op, void* arg) { return R(f)->pMethods->xFileControl(R(f), op, arg); }
    static int SectorSize(sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); }
    static int DeviceCharacteristics(sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); }
    static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p)
    {
        return R(f)->pMethods->xShmMap(R(f), region, size, extend, p);
    }
    static int ShmLock(sqlite3_file* f, int offset, int n, int flags)
    {
        return R(f)->pMethods->xShmLock(R(f), offset, n, flags);
    }
    static void ShmBarrier(sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); }
    static int ShmUnmap(sqlite3_file* f, int del) { return R(f)->pMethods->xShmUnmap(R(f), del); }
    static int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** p)
    {
        return R(f)->pMethods->xFetch(R(f), at, n, p);
    }
    static int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return R(f)->pMethods->xUnfetch(R(f), at, p); }

    static const sqlite3_io_methods* Methods()
    {
        static const sqlite3_io_methods methods = {
            3,
            Close,
            Read,
            Write,
            Truncate,
            Sync,
            FileSize,
            Lock,
            Unlock,
            CheckReservedLock,
            FileControl,
            SectorSize,
            DeviceCharacteristics,
            ShmMap,
            ShmLock,
            ShmBarrier,
            ShmUnmap,
            Fetch,
            Unfetch,
        };
        return &methods;
    }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
    {
        File* file = reinterpret_cast<File*>(f);
        file->base.pMethods = nullptr;
        file->real = reinterpret_cast<sqlite3_file*>(file + 1);
        const Faults& faults = State();
        if (name && (flags & SQLITE_OPEN_MAIN_DB) && faults.access != Access::Normal && faults.path == name) {
            if (faults.access == Access::Unreadable) return SQLITE_CANTOPEN;
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        int rc = Real()->xOpen(Real(), name, file->real, flags, outFlags);
        if (rc == SQLITE_OK && file->real->pMethods) file->base.pMethods = Methods();
        return rc;
    }

    static void Install()
    {
        static sqlite3_vfs vfs = [] {
            Real() = sqlite3_vfs_find(nullptr);
            sqlite3_vfs v = *Real();
            v.zName = "disk-faults";
            v.szOsFile = static_cast<int>(sizeof(File)) + Real()->szOsFile;
            v.xOpen = Open;
            return v;
        }();
        static const bool installed = sqlite3_vfs_register(&vfs, 1) == SQLITE_OK;
        (void)installed;
    }
};
