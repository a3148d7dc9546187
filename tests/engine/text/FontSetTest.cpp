/*
 * Checks how FontSet finds fonts by family name and opens a main face with an optional fallback.
 * Find looks up one family, Open takes a pair of names and OpenFiles takes paths. A set without
 * its main face stays closed, while a missing fallback is logged and the set still opens. Parts
 * that need real fonts are skipped on a machine that lacks them.
 */
#include "engine/ui/text/FontSet.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {
bool EndsWith(const std::string& s, const std::string& tail)
{
    // The size check comes first, since size() - tail.size() would wrap round for a shorter
    // string.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}
}  // namespace

TEST(FontSet, FindsTheGameFamiliesByName)
{
    auto main = FontSet::Find(FontSet::mainFamily);
    auto fallback = FontSet::Find(FontSet::fallbackFamily);
    if (!main || !fallback) GTEST_SKIP() << "fonts-dejavu-core and fonts-wqy-microhei are not installed";
    EXPECT_TRUE(EndsWith(main->path, "DejaVuSans.ttf")) << main->path;
    EXPECT_TRUE(EndsWith(fallback->path, "wqy-microhei.ttc")) << fallback->path;
    EXPECT_EQ(fallback->index, 0);  // the proportional face, not the monospaced one

    FontSet fonts;
    ASSERT_TRUE(fonts.Open());
    EXPECT_TRUE(fonts.HasFallback());
    EXPECT_TRUE(fonts.MainCovers(U'Ж'));
    EXPECT_FALSE(fonts.MainCovers(U'菇'));
    EXPECT_TRUE(fonts.FallbackCovers(U'菇'));
    EXPECT_NE(fonts.Main(20), nullptr);
    // A size of 0 gives no font, even from an open set.
    EXPECT_EQ(fonts.Main(0), nullptr);
}

TEST(FontSet, MissingFontsAreReportedOnce)
{
    LogCapture log;
    EXPECT_FALSE(FontSet::Find("No Such Family 7"));  // fontconfig's nearest font does not count
    EXPECT_FALSE(FontSet::Find(""));

    FontSet none;
    EXPECT_FALSE(none.Open("No Such Family 7", "Nor This One"));
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.Main(16), nullptr);
    // Find and Open both asked for this family, yet one line names it.
    EXPECT_EQ(log.Count("No Such Family 7"), 1);
    EXPECT_EQ(log.Count("Nor This One"), 0);  // nothing more to say once the main face is missing

    FontSet badFile;
    EXPECT_FALSE(badFile.OpenFiles({"/nonexistent/font.ttf", 0}, std::nullopt));
    EXPECT_EQ(log.Count("/nonexistent/font.ttf"), 1);

    if (!FontSet::Find(FontSet::mainFamily)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    FontSet mainOnly;
    EXPECT_TRUE(mainOnly.Open(FontSet::mainFamily, "Nor This One"));
    EXPECT_FALSE(mainOnly.HasFallback());
    EXPECT_FALSE(mainOnly.FallbackCovers(U'菇'));
    EXPECT_EQ(log.Count("Nor This One"), 1);
}
