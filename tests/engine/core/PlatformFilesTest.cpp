// The platform's paths laid out as on a phone: the assets packed in an archive like an app package,
// the store in a private folder, the fonts from the packed assets and none from the system.
#include "engine/core/PlatformFiles.h"
#include "engine/core/DataFile.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/text/TextRasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <zip.h>

namespace fs = std::filesystem;

namespace {
// Both fonts are taken from the host, so the fixture needs them installed at exactly these paths.
// The size of the first is also what the packed copy is compared with.
const char* const kMainFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kFallbackFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// The file layout, the asset roots and the log setting are global and outlive the fixture object,
// so whatever SetUp points at the temporary folder has to be put back in TearDown.
class PhoneLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        Log::SetStderr(false);
        // The process id keeps test processes that run at the same time out of each other's
        // folder. Leftovers under the same id are removed before the folder is made.
        dir = fs::path(MF_BINARY_DIR) / ("platform-files-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        package = (dir / "game.apk").string();
        int code = 0;
        zip_t* z = zip_open(package.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        ASSERT_NE(z, nullptr);
        Add(z, "assets/build.json", R"({"scenes": ["Menu"]})");
        Add(z, "assets/scenes/Menu.json", "[]");
        Add(z, "assets/scenes/World.json", "[]");
        // SceneNames must list neither this scene, one folder too deep, nor the one below that
        // lies outside "assets".
        Add(z, "assets/scenes/deeper/Not.json", "[]");
        Add(z, "assets/data/empty.txt", "");
        Add(z, "other/scenes/Outside.json", "[]");
        zip_file_add(z, "assets/fonts/DejaVuSans.ttf", zip_source_file(z, kMainFontFile, 0, -1), 0);
        zip_file_add(z, "assets/fonts/wqy-microhei.ttc", zip_source_file(z, kFallbackFontFile, 0, -1), 0);
        // libzip writes the archive on close, so this has to succeed before the layout below reads
        // from the package.
        ASSERT_EQ(zip_close(z), 0);
        // The layout is installed first because the next line takes its asset roots from
        // Current().
        PlatformFiles::Use(PlatformFiles::Packed(package, "assets", (dir / "private").string()));
        Resources::SetRoots(PlatformFiles::Current().assetRoots);
    }
    void TearDown() override
    {
        // The archive is closed while its file still exists; the folder is removed after the
        // layout and roots no longer point into it.
        PlatformFiles::CloseArchives();
        PlatformFiles::Use(PlatformFiles::Desktop({}));
        Resources::SetRoots({});
        fs::remove_all(dir);
        Log::SetStderr(true);
    }
    static void Add(zip_t* z, const char* name, const std::string& text)
    {
        // libzip copies the buffer only when the archive closes: keep it alive till then.
        static std::vector<std::unique_ptr<std::string>> kept;
        // The vector holds pointers so that its growth never moves a string: a text as short as
        // "[]" usually sits inside the string object itself, and libzip keeps the raw address. The
        // last argument 0 below leaves the buffer's ownership here.
        kept.push_back(std::make_unique<std::string>(text));
        zip_file_add(z, name, zip_source_buffer(z, kept.back()->data(), kept.back()->size(), 0), 0);
    }
    fs::path dir;
    std::string package;
};
}  // namespace

TEST_F(PhoneLayout, AssetsAreReadFromThePackageAndOnlyFromItsAssetFolder)
{
    struct Case {
        const char* relative;
        const char* text;  // nullptr: not found
    } cases[] = {
        {"build.json", R"({"scenes": ["Menu"]})"},
        {"scenes/World.json", "[]"},
        {"data/empty.txt", ""},
        {"scenes/Outside.json", nullptr},  // in the package, outside its assets
        {"fonts", nullptr},                // a folder is no file
        {"scenes/Missing.json", nullptr},
    };
    for (const Case& c : cases) {
        std::string text, error;
        EXPECT_EQ(Resources::ReadText(c.relative, text, error), c.text != nullptr) << c.relative << ": " << error;
        if (!c.text) continue;
        EXPECT_EQ(text, c.text) << c.relative;
        // A packed path is the archive's path, "!/", then the entry's name, so the first case ends
        // in "game.apk!/assets/build.json".
        EXPECT_EQ(Resources::Find(c.relative), package + "!/assets/" + c.relative);
    }
    std::vector<std::string> scenes = Resources::SceneNames();
    std::sort(scenes.begin(), scenes.end());
    EXPECT_EQ(scenes, (std::vector<std::string>{"Menu", "World"}));
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(DataFile::Read(package + "!/assets/fonts/DejaVuSans.ttf", bytes, error)) << error;
    EXPECT_EQ(bytes.size(), fs::file_size(kMainFontFile));
}

TEST_F(PhoneLayout, AMissingOrDamagedPackageIsOneClearErrorNamingTheFile)
{
    // Closed before the file is overwritten, so that the reads below meet the damaged bytes and
    // not an archive opened earlier.
    PlatformFiles::CloseArchives();
    // The text starts with a zip entry's signature but has no central directory, so looking at the
    // first bytes alone would not reveal the damage.
    std::ofstream(package, std::ios::binary | std::ios::trunc) << "PK\x03\x04 not really an archive";
    struct Case {
        std::string path;
        const char* says;
    } cases[] = {
        {package + "!/assets/build.json", "cannot open the archive"},
        {(dir / "none.apk").string() + "!/assets/build.json", "cannot open the archive"},
        {"!/assets/build.json", "no app package"},
    };
    for (const Case& c : cases) {
        std::string text, error;
        EXPECT_FALSE(DataFile::Read(c.path, text, error)) << c.path;
        // rfind from position 0 can match only at the start, so the error must begin with the
        // path.
        EXPECT_EQ(error.rfind(c.path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_FALSE(PlatformFiles::IsFile(c.path));
    }
}

TEST_F(PhoneLayout, TheStoreLivesInThePrivateFolder)
{
    EXPECT_EQ(Prefs::DefaultPath(), (dir / "private" / "prefs.sqlite").string());
    EXPECT_TRUE(fs::is_directory(dir / "private"));
}

TEST_F(PhoneLayout, TextIsDrawnWithThePackedFontsWhenTheSystemHasNone)
{
    const std::string config = (dir / "no-fonts.conf").string();
    // This configuration names no font folder, which leaves fontconfig without system fonts. The
    // variable that selects it is set just around Create, so later tests don't see it.
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
    std::unique_ptr<TextRasterizer> text = TextRasterizer::Create(true);
    ::unsetenv("FONTCONFIG_FILE");
    ASSERT_TRUE(text->DrawsGlyphs());
    // The string mixes Latin, Cyrillic and Chinese, yet the checks ask only for a positive width
    // and some pixels, not for a glyph in each script.
    auto bitmap = text->Rasterize("Mushroom Гриб 蘑菇", TextStyle{.size = 20});
    EXPECT_GT(bitmap->metrics.width, 0);
    EXPECT_FALSE(bitmap->pixels.empty());
}
