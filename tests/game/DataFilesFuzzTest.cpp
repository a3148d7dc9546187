// Damaged copies of a real scene and a real template: each either loads or is refused with an error
// that names the file. None may crash, hang or leave the loader broken (run under ASan too).
#include "AssetDir.h"
#include "GameFixture.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <random>

namespace {

// Damages the text of a shipped scene and a shipped template in many small ways and feeds every
// result to the normal loader. Each entry in kMutations edits a copy of the text; Run writes that
// copy to a file, loads it through the callback it is given and counts the refusals. A copy that
// still loads is accepted, while a refused one must have logged its file name. The random choices
// come from fixed seeds, so a failing case can be repeated from the mutation and seed in its
// trace.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Spans of the text holding number literals or string values (the text after a ':').
std::vector<std::pair<size_t, size_t>> Tokens(const std::string& s, bool numbers)
{
    std::vector<std::pair<size_t, size_t>> out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') {
            // A backslash skips two characters, so an escaped quote does not end the string.
            // Moving i to the closing quote afterwards keeps digits inside strings from being
            // taken for numbers.
            size_t end = i + 1;
            while (end < s.size() && s[end] != '"') end += s[end] == '\\' ? 2 : 1;
            // Only a string that follows a colon counts, which leaves out keys and array elements.
            // In {"a": "b"} the single span is (6, 3), the value with its quotes.
            size_t before = s.find_last_not_of(" \n", i == 0 ? 0 : i - 1);
            if (!numbers && before != std::string::npos && s[before] == ':') out.emplace_back(i, end + 1 - i);
            i = end;
        } else if (numbers && (s[i] == '-' || (s[i] >= '0' && s[i] <= '9'))) {
            // Signs, points and exponents belong to the literal, so -1.5e3 is one span of length
            // 6. Stepping i back to end - 1 below makes up for the loop's own increment.
            size_t end = i;
            while (end < s.size() && std::string_view("+-.eE0123456789").find(s[end]) != std::string_view::npos) ++end;
            out.emplace_back(i, end - i);
            i = end - 1;
        }
    }
    return out;
}

using Rng = std::mt19937;
// Gives an index from 0 to n - 1. n must be at least 1, because n - 1 would wrap round for 0.
size_t Pick(Rng& rng, size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

// Swaps one randomly chosen token for the given text, quotes included when it is a string, so "b"
// can become a bare null. Text without such a token comes back unchanged.
std::string ReplaceToken(std::string s, Rng& rng, bool numbers, const std::string& with)
{
    const auto spans = Tokens(s, numbers);
    if (spans.empty()) return s;
    const auto [at, length] = spans[Pick(rng, spans.size())];
    return s.replace(at, length, with);
}

struct Mutation {
    const char* name;
    // Takes the text by value, so every mutation starts from the undamaged original.
    std::function<std::string(std::string, Rng&)> apply;
};

const Mutation kMutations[] = {
    {"flip a bit",
     [](std::string s, Rng& r) {
         // Flips exactly one bit. The result may still be valid JSON: bit 1 turns the digit 1 into
         // 3.
         s[Pick(r, s.size())] ^= char(1 << Pick(r, 8));
         return s;
     }},
    {"truncate", [](std::string s, Rng& r) { return s.substr(0, Pick(r, s.size())); }},
    {"delete a char", [](std::string s, Rng& r) { return s.erase(Pick(r, s.size()), 1); }},
    {"duplicate a span",
     [](std::string s, Rng& r) {
         // Repeats 1 to 60 characters in place; substr cuts the span short at the end of the text.
         const size_t at = Pick(r, s.size()), n = 1 + Pick(r, 60);
         return s.insert(at, s.substr(at, n));
     }},
    {"number to 1e400", [](std::string s, Rng& r) { return ReplaceToken(s, r, true, "1e400"); }},
    {"number to -1", [](std::string s, Rng& r) { return ReplaceToken(s, r, true, "-1"); }},
    {"number to 2147483648", [](std::string s, Rng& r) { return ReplaceToken(s, r, true, "2147483648"); }},
    {"number to 0.5", [](std::string s, Rng& r) { return ReplaceToken(s, r, true, "0.5"); }},
    {"number to 1e39", [](std::string s, Rng& r) { return ReplaceToken(s, r, true, "1e39"); }},
    {"number to a string", [](std::string s, Rng& r) { return ReplaceToken(s, r, true, "\"7\""); }},
    {"string to a number", [](std::string s, Rng& r) { return ReplaceToken(s, r, false, "3"); }},
    {"string to null", [](std::string s, Rng& r) { return ReplaceToken(s, r, false, "null"); }},
    {"nest deeply",
     [](std::string s, Rng& r) {
         // 70 levels are modest, while 100000 can exhaust the stack of a parser that recurses
         // without a limit.
         const size_t depth = Pick(r, 2) ? 100000 : 70;
         return ReplaceToken(s, r, true, std::string(depth, '[') + "1" + std::string(depth, ']'));
     }},
};

// With 13 mutations this makes 156 damaged files for each test.
constexpr int kSeedsPerMutation = 12;

class DataFilesFuzz : public GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The folder that receives the damaged copies comes first; the two asset folders stay
        // listed so that what a copy refers to can still be found.
        Resources::SetRoots({assets.root.string(), MF_BINARY_DIR "/assets", MF_SOURCE_DIR "/assets"});
    }
    // Writes each damaged copy under a fresh name and loads it; returns how many were refused.
    int Run(const std::string& original, const std::string& folder, const std::function<bool(const std::string&)>& load)
    {
        const std::string text = ReadFile(MF_SOURCE_DIR "/assets/" + folder + "/" + original + ".json");
        EXPECT_FALSE(text.empty());
        int refused = 0, n = 0;
        for (const Mutation& m : kMutations)
            for (int seed = 0; seed < kSeedsPerMutation; ++seed) {
                Rng rng(uint32_t(seed * 7919 + 17));
                // n runs on across the mutations, from Fuzz1 to Fuzz156, so no load can be
                // answered by an earlier copy of the same name.
                const std::string name = "Fuzz" + std::to_string(++n);
                assets.Write(folder + "/" + name + ".json", m.apply(text, rng));
                SCOPED_TRACE(std::string(m.name) + ", seed " + std::to_string(seed) + ": " + name);
                // A new capture for each copy means that only this load's messages can satisfy the
                // check below.
                LogCapture log;
                if (load(name)) continue;
                ++refused;
                EXPECT_TRUE(log.Contains(name + ".json")) << "the refusal names the file";
            }
        return refused;
    }
    AssetDir assets;
};

TEST_F(DataFilesFuzz, DamagedScenesLoadOrAreRefusedNamingTheFile)
{
    const int refused =
        Run("MainMenuScene", "scenes", [](const std::string& name) { return SceneManager::LoadScene(name); });
    // More than half of the 156 copies, so at least 79, must be refused; a loader that accepted
    // nearly everything would fail here.
    EXPECT_GT(refused, int(std::size(kMutations)) * kSeedsPerMutation / 2) << "most damage is caught";
}

TEST_F(DataFilesFuzz, DamagedTemplatesLoadOrAreRefusedNamingTheFile)
{
    const int refused = Run("Player", "templates", [](const std::string& name) {
        // The pointer is reduced to a bool before UnloadAll, so nothing here depends on the
        // template outliving that call. Unloading after each copy also keeps the loaded templates
        // from piling up.
        const bool loaded = Resources::LoadTemplate(name) != nullptr;
        Resources::UnloadAll();
        return loaded;
    });
    EXPECT_GT(refused, int(std::size(kMutations)) * kSeedsPerMutation / 2) << "most damage is caught";
}

}  // namespace
