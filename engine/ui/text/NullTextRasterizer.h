#pragma once
// The null text twin: lays out with approximate widths (East Asian characters a full em, others a
// little over half) and draws no pixels, so headless runs wrap and size labels without fonts.

#include "engine/ui/text/TextRasterizer.h"

class NullTextRasterizer : public TextRasterizer {
private:
    Face FaceFor(char32_t cp) override;
    int RunWidth(std::string_view utf8, Face face, int size) override;
    LineMetrics LinesAt(int size) override;
    void DrawRun(TextBitmap&, int, int, const LineMetrics&, std::string_view, Face, int) override {}
    bool DrawsPixels() const override { return false; }
};
