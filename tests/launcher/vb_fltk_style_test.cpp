/*
 * Checks how captions and font settings are turned into what the FLTK widgets display: captions
 * get their line breaks and '@' signs rewritten, point sizes become pixels, and a face name with a
 * bold flag becomes a font face.
 */
#include "vb/fltk/fltk_style.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FltkCaption, LineBreaksAndFltksSymbolMark)
{
    // Carriage returns become line feeds, whether alone or before a line feed. Each '@' is doubled
    // because FLTK reads a single '@' in a label as a symbol prefix. Ampersands pass through
    // untouched.
    const std::pair<std::string, std::string> cases[] = {
        {"Run Demo&1\rSystem Acceleration Measurements\rVireo with Ambiolux3D  vs. Competitors",
         "Run Demo&1\nSystem Acceleration Measurements\nVireo with Ambiolux3D  vs. Competitors"},
        {"Stop\rHW", "Stop\nHW"},
        {"Run-time error '53':\r\n\r\nFile not found", "Run-time error '53':\n\nFile not found"},
        {"a\nb", "a\nb"},
        {"\r\r", "\n\n"},
        {"@", "@@"},
        {"@C", "@@C"},
        {"mail@korrin", "mail@@korrin"},
        {"Fish && Chips", "Fish && Chips"},
        {"", ""},
    };
    for (const auto& [caption, shown] : cases)
        EXPECT_EQ(vb::fltk::Caption(caption), shown) << caption;
}

TEST(FltkFont, SizesAndFaces)
{
    EXPECT_EQ(vb::fltk::FontPixels(8.25), 11);
    EXPECT_EQ(vb::fltk::FontPixels(9.75), 13);
    EXPECT_EQ(vb::fltk::FontPixels(12), 16);
    // Bold must pick a different face, and the two names asked for here map to the same bold face.
    EXPECT_NE(vb::fltk::Font("MS Sans Serif", true), vb::fltk::Font("MS Sans Serif", false));
    EXPECT_EQ(vb::fltk::Font("MS Sans Serif", true), vb::fltk::Font("Arial", true));
}

}  // namespace
