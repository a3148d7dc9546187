// The string table: the first-start language, lookups by language, and the resource made on demand.
#include "AssetDir.h"
#include "GameFixture.h"

#include "engine/core/FieldCodecs.h"
#include "game/menus/GameLocalization.h"
#include "game/saved/GameSaver.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

// Puts a two-row table and a template naming it into a folder of test assets. Nothing is spawned
// here: the first GetCL in a test does that. Row 0 has a different text in each language, so the
// text alone tells which language was used.
class Localization : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        assets.Write("data/table.json", R"({"rows": [
            {"id": 0, "key": "play", "eng": "Play", "ru": "Играть", "ua": "Грати", "cn": "开始"},
            {"id": 1, "key": "empty", "eng": "", "ru": "", "ua": "", "cn": ""}]})");
        assets.Write("templates/GameLocalization.json", R"({"objects": [{"name": "GameLocalization",
            "components": [{"type": "GameLocalization", "fields": {"tableFile": "data/table.json"}}]}]})");
    }
    AssetDir assets;
};

// The expected number is the language index: 0 English, 1 Russian, 3 Chinese. The Russian code
// counts alone or followed by a separator such as "_", "." or "@", in either case of letters, so
// "ru@latin" gives 1 while "rus" gives 0. A Ukrainian device gets 0, not the Ukrainian column.
TEST_F(Localization, FirstStartPicksTheLanguageFromTheDevice)
{
    struct Case {
        const char* locale;
        int expected;
    } cases[] = {{"ru_RU", 1},
                 {"RU", 1},
                 {"ru.UTF-8", 1},
                 {"ru@latin", 1},
                 {"uk_UA", 0},
                 {"en_US", 0},
                 {"de_DE", 0},
                 {"zh_CN", 3},
                 {"zh_TW", 3},
                 {"zh_HK", 3},
                 {"zh-Hant", 3},
                 // languages whose codes merely begin like Russian or Chinese
                 {"rue", 0},
                 {"rue_UA", 0},
                 {"rus", 0},
                 {"zha", 0},
                 {"zh0", 0}};
    for (auto& c : cases) {
        Engine::Init();
        // The language chosen in the case before is in the store by now and would win over this
        // case's locale, so the store is emptied and the cached language set back to -1.
        Prefs::DeleteAll();
        RegisterGameTypes();
        GameLocalization::cgl = -1;
        std::string locale = c.locale;
        Device::SetLocaleSource([locale] { return std::vector<std::string>{locale}; });
        // This lookup is what makes the choice, so it has to come before the two checks of the
        // stored and the cached language.
        EXPECT_FALSE(GameLocalization::GetCL(0).empty()) << c.locale;
        EXPECT_EQ(Prefs::GetInt("CGL", -1), c.expected) << c.locale << ": stored before any text is shown";
        EXPECT_EQ(GameLocalization::cgl, c.expected) << c.locale;
    }
}

// The device says Russian in all cases, so "Play" for a stored 0 can only come from the store. A
// stored 7 is past the four languages: the text is empty, and the 7 is left in the store as it
// was.
TEST_F(Localization, StoredLanguageWinsAndOutOfRangeGivesEmptyTexts)
{
    struct Case {
        int stored;
        const char* text;
    } cases[] = {{0, "Play"}, {1, "Играть"}, {2, "Грати"}, {3, "开始"}, {7, ""}};
    for (auto& c : cases) {
        Engine::Init();
        RegisterGameTypes();
        Prefs::SetInt("CGL", c.stored);
        GameLocalization::cgl = -1;
        Device::SetLocaleSource([] { return std::vector<std::string>{"ru_RU"}; });
        EXPECT_EQ(GameLocalization::GetCL(0), c.text) << c.stored;
        EXPECT_EQ(Prefs::GetInt("CGL", -1), c.stored) << "a stored language is never replaced";
    }
    EXPECT_EQ(GameLocalization::GetCL(99), "") << "ids outside the table";
}

// The first lookup makes the table object and the second must find it again, which leaves exactly
// one in the scene.
TEST_F(Localization, TheResourceIsSpawnedOncePerScene)
{
    EXPECT_EQ(GameLocalization::GetCL(0), "Play");
    EXPECT_EQ(GameLocalization::GetCL(0), "Play");
    EXPECT_EQ(FindObjectsOfType<GameLocalization>().size(), 1u);
    EXPECT_EQ(GameSaver::CLanguage, 0);
}

// The table file names a file inside the asset folders; the very table by its full path is refused.
TEST_F(Localization, ATableFileOutsideTheAssetsIsRefused)
{
    const std::string full = (assets.root / "data/table.json").string();
    assets.Write("templates/GameLocalization.json", R"({"objects": [{"name": "GameLocalization",
        "components": [{"type": "GameLocalization", "fields": {"tableFile": ")" +
                                                        full + R"("}}]}]})");
    // Capturing has to begin before the lookup, because the lookup is what spawns the resource and
    // so meets the refused path.
    LogCapture log;
    EXPECT_EQ(GameLocalization::GetCL(0), "");
    EXPECT_EQ(log.Count("is not a path inside the asset folders"), 1);
}

TEST_F(Localization, TheGameTableHasFourTextsInEveryRow)
{
    // From here on files are read from the game's own asset folder instead of the small table the
    // fixture wrote.
    Resources::SetRoots({MF_SOURCE_DIR "/assets"});
    std::string text, error;
    ASSERT_TRUE(Resources::ReadText("data/GameLocalization.json", text, error)) << error;
    Json doc = Json::parse(text);
    const Json& rows = doc.at("rows");
    ASSERT_GT(rows.size(), 50u);
    for (size_t i = 0; i < rows.size(); ++i) {
        // Ids must run 0, 1, 2 and on in row order, without a gap or a repeat.
        EXPECT_EQ(rows[i].at("id"), int(i));
        for (const char* col : {"eng", "ru", "ua", "cn"}) {
            ASSERT_TRUE(rows[i].contains(col)) << "row " << i << " has no " << col;
            const std::string t = rows[i][col].get<std::string>();
            EXPECT_FALSE(t.empty()) << "row " << i << " " << col;
            // the numbers a text is filled with are in every language
            const std::string english = rows[i]["eng"].get<std::string>();
            // Compares presence, not position: a mark must be in both texts or in neither, so a
            // translation may move "{0}" but not drop it or add one.
            for (const char* mark : {"{0}", "{1}"})
                EXPECT_EQ(t.find(mark) == std::string::npos, english.find(mark) == std::string::npos)
                    << "row " << i << " " << col << ": " << mark;
        }
    }
}

// With the values "3" and "10", "{1}>{0}{0}" becomes "10>33": a mark may come in any order and
// more than once. "{2}" stays because there is no third value, "{0" because it is never closed,
// and "{01}" is read as number 1 and gives "10".
TEST_F(Localization, FillPutsEachNumberedValueInItsMarkAndLeavesAnyOtherBraceAlone)
{
    const std::vector<std::string> values = {"3", "10"};
    const std::pair<const char*, const char*> cases[] = {
        {"{0} of {1}", "3 of 10"},
        {"Найдено видов: {0} из {1}", "Найдено видов: 3 из 10"},
        {"{1}>{0}{0}", "10>33"},
        {"{2} {}", "{2} {}"},
        {"{x} {0", "{x} {0"},
        {"{01}", "10"},
        {"}{", "}{"},
    };
    for (auto [text, filled] : cases) EXPECT_EQ(GameLocalization::Fill(text, values), filled) << text;
}

// Every text id a scene or template names must be a row of the table.
TEST_F(Localization, EveryTextIdUsedByScenesExists)
{
    std::string text, error;
    Resources::SetRoots({MF_SOURCE_DIR "/assets"});
    ASSERT_TRUE(Resources::ReadText("data/GameLocalization.json", text, error)) << error;
    const size_t rows = Json::parse(text).at("rows").size();
    // Counts the ids looked at, so the test fails if the folders or component names change and the
    // loops find nothing to check.
    int checked = 0;
    for (const char* folder : {"scenes", "templates"})
        for (auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(MF_SOURCE_DIR "/assets") / folder)) {
            std::ifstream in(entry.path());
            Json doc = Json::parse(in);
            for (auto& obj : doc.at("objects"))
                for (auto& comp : obj.value("components", Json::array())) {
                    const Json fields = comp.value("fields", Json::object());
                    std::vector<int> ids;
                    // A component without the field counts as using id 0.
                    if (comp["type"] == "LocalizationText") ids.push_back(fields.value("cId", 0));
                    if (comp["type"] == "TipsLabel") ids = fields.value("tipsIdList", std::vector<int>{});
                    if (comp["type"] == "GalleryPanel") ids.push_back(fields.value("foundTextId", 0));
                    for (int id : ids) {
                        EXPECT_GE(id, 0) << entry.path();
                        EXPECT_LT(size_t(id), rows) << entry.path() << ": text id " << id;
                        ++checked;
                    }
                }
        }
    EXPECT_GT(checked, 30);
}

// The current language and the table object belong to the world: the next world reads the stored
// language again instead of keeping the last world's.
TEST_F(Localization, ANewWorldTakesTheStoredLanguageAgain)
{
    EXPECT_EQ(GameLocalization::GetCL(0), "Play");
    // Stored while the old world still has English cached, so only a world that drops the cache
    // can show Russian.
    GameSaver::CLanguage = 1;
    Engine::Init();
    ServiceOptions options;
    Services::Install(options, {GameServices()});
    // No line of this test sets cgl by hand, unlike the tests above: the -1 has to come from
    // starting the engine and installing the game's services anew.
    EXPECT_EQ(GameLocalization::cgl, -1);
    EXPECT_EQ(GameLocalization::GetCL(0), "Играть");
}
