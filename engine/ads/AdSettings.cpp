/*
 * Keeps the fill modes and their names in one table, so that parsing and naming cannot drift
 * apart.
 */
#include "engine/ads/AdSettings.h"

namespace {
constexpr struct {
    AdFill fill;
    const char* name;
} kFills[] = {
    {AdFill::Fill, "fill"}, {AdFill::FailLoad, "fail-load"}, {AdFill::FailShow, "fail-show"}, {AdFill::Skip, "skip"}};
}  // namespace

bool ParseAdFill(const std::string& text, AdFill& out)
{
    for (const auto& f : kFills)
        if (text == f.name) {
            out = f.fill;
            return true;
        }
    // An unknown name leaves out as it was; the comparison is exact, including case.
    return false;
}

const char* AdFillName(AdFill fill)
{
    for (const auto& f : kFills)
        if (f.fill == fill) return f.name;
    return "fill";
}
