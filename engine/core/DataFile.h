#pragma once
// Reads a whole data file into memory, every failure (missing, unreadable, a read error part way,
// larger than its kind can be) given back as one reason naming the file; never throws.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DataFile {
public:
    static constexpr size_t kMaxBytes = size_t(256) << 20;  // no data file of ours comes near this

    static bool Read(const std::string& path, std::vector<uint8_t>& out, std::string& error,
                     size_t maxBytes = kMaxBytes);  // false with "path: reason"; out untouched then
    static bool Read(const std::string& path, std::string& out, std::string& error,
                     size_t maxBytes = kMaxBytes);  // the same as text
};
