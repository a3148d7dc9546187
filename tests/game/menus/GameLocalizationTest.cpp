// The string table: the first-start language, lookups by language, and the resource made on demand.
#include "AssetDir.h"
#include "GameFixture.h"

#include "game/flow/GameSaver.h"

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

TEST_F(Localization, FirstStartPicksTheLanguageFromTheDevice)
{
    struct Case {
        const char* locale;
        int expected;
    } cases[] = {{"ru_RU", 1}, {"uk_UA", 0}, {"en_US", 0}, {"de_DE", 0}, {"zh_CN", 3}, {"zh_TW", 3}, {"zh_HK", 3}};
    for (auto& c : cases) {
        Engine::Init();
        Prefs::DeleteAll();
        RegisterGameTypes();
        GameLocalization::cgl = -1;
        std::string locale = c.locale;
        Device::SetLocaleSource([locale] { return std::vector<std::string>{locale}; });
        EXPECT_FALSE(GameLocalization::GetCL(0).empty()) << c.locale;
        EXPECT_EQ(Prefs::GetInt("CGL", -1), c.expected) << c.locale << ": stored before any text is shown";
        EXPECT_EQ(GameLocalization::cgl, c.expected) << c.locale;
    }
}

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

TEST_F(Localization, TheResourceIsSpawnedOncePerScene)
{
    EXPECT_EQ(GameLocalization::GetCL(0), "Play");
    EXPECT_EQ(GameLocalization::GetCL(0), "Play");
    EXPECT_EQ(FindObjectsOfType<GameLocalization>().size(), 1u);
    EXPECT_EQ(GameSaver::CLanguage, 0);
}

TEST_F(Localization, TheGameTableHasFourTextsInEveryRow)
{
    Resources::SetRoots({MF_SOURCE_DIR "/assets"});
    std::string text, error;
    ASSERT_TRUE(Resources::ReadText("data/GameLocalization.json", text, error)) << error;
    Json doc = Json::parse(text);
    const Json& rows = doc.at("rows");
    ASSERT_GT(rows.size(), 50u);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].at("id"), int(i));
        for (const char* col : {"eng", "ru", "ua", "cn"}) {
            ASSERT_TRUE(rows[i].contains(col)) << "row " << i << " has no " << col;
            EXPECT_FALSE(rows[i][col].get<std::string>().empty()) << "row " << i << " " << col;
        }
    }
}
