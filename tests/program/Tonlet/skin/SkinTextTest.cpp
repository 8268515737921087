// The text of skinned buttons and tooltips: the faces the skins name are not installed on Linux, and their
// Korean texts must still show.
#include <gtest/gtest.h>

#include <cairo.h>

#include "program/Tonlet/skin/SkinText.h"

namespace {

TEST(SkinTextTest, KoreanTextShowsInAFaceThatIsNotInstalled)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 40);
    cairo_t* cr = cairo_create(surface);
    for (const char* face : {"돋움", "돋움체", "Dotum"}) {
        SkinText text(cr, face, 11.3);
        EXPECT_EQ(text.MissingGlyphs("2 명 [ 0012명] 라크 모닝"), 0) << face;
        const SkinText::Size size = text.Measure("2 명");
        EXPECT_GT(size.width, text.Measure("2").width) << face;
        EXPECT_GT(text.LineHeight(), 0.0) << face;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

}  // namespace
