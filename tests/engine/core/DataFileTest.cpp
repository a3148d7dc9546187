// The one reader of whole data files: every failure is the file's own reason, never a throw.
#include "engine/core/DataFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
std::filesystem::path Scratch()
{
    auto dir = std::filesystem::path(MF_BINARY_DIR) / "test_data_file";
    std::filesystem::create_directories(dir);
    return dir;
}
}  // namespace

TEST(DataFile, ReadsWholeFilesAndNamesTheFileInEveryFailure)
{
    const std::string text = (Scratch() / "small.json").string();
    std::ofstream(text) << "{\"rows\": []}";
    // Sparse: the size is there without the disk space, as a runaway export would leave it.
    const std::string huge = (Scratch() / "huge.json").string();
    std::ofstream(huge).put('{');
    std::filesystem::resize_file(huge, uintmax_t(7) << 30);
    const std::string folder = (Scratch() / "folder.json").string();
    std::filesystem::create_directories(folder);
    struct Case {
        std::string path;
        size_t maxBytes;
        const char* reason;  // "" when it reads
    } cases[] = {
        {text, DataFile::kMaxBytes, ""},
        {huge, DataFile::kMaxBytes, "7516192768 bytes, more than the 268435456 a data file may have"},
        {text, 4, "more than the 4"},
        {folder, DataFile::kMaxBytes, "is a folder"},
        {(Scratch() / "missing.json").string(), DataFile::kMaxBytes, "cannot open the file"},
        {"/proc/self/mem", DataFile::kMaxBytes, "read failed"},  // a read error on the first byte
    };
    for (const Case& c : cases) {
        std::string out = "before", error;
        const bool read = DataFile::Read(c.path, out, error, c.maxBytes);
        EXPECT_EQ(read, !*c.reason) << c.path << ": " << error;
        if (*c.reason) {
            EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_EQ(out, "before") << "nothing half-read is handed back";
        } else {
            EXPECT_EQ(out, "{\"rows\": []}");
        }
    }
    std::filesystem::remove(huge);
}
