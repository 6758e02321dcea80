/*
 * Checks that MapColourNames rewrites cl-prefixed colour names, matched without regard to case,
 * inside color and bgcolor attribute values (double-quoted, single-quoted or bare) to CSS hex, and
 * leaves unknown names and names in plain text unchanged.
 */
#include "configuration_suite/shell/components/HtmlColourNames.h"

#include <gtest/gtest.h>

TEST(HtmlColourNames, MapsClassLibraryNamesInColourAttributes) {
    const std::pair<QString, QString> cases[] = {
        {R"(<FONT color="clRed"><B>x</B></FONT>)", R"(<FONT color="#FF0000"><B>x</B></FONT>)"},
        {R"(<font COLOR='clgreen'>y</font>)", R"(<font COLOR='#008000'>y</font>)"},
        {R"(<td bgcolor=clNavy>z</td>)", R"(<td bgcolor=#000080>z</td>)"},
        {R"(<FONT color="clUnknown">u</FONT>)", R"(<FONT color="clUnknown">u</FONT>)"},
        {R"(<FONT color="#123456">clRed stays in text</FONT>)", R"(<FONT color="#123456">clRed stays in text</FONT>)"},
        {R"(<a color="clBlue">1</a><b color="clMaroon">2</b>)", R"(<a color="#0000FF">1</a><b color="#800000">2</b>)"},
    };
    for (const auto& [html, expected] : cases) EXPECT_EQ(MapColourNames(html), expected) << html.toStdString();
    // ColourNameToCss matches case-insensitively and returns an empty string for a name it does
    // not know.
    EXPECT_EQ(ColourNameToCss("CLWHITE"), "#FFFFFF");
    EXPECT_EQ(ColourNameToCss("clNothing"), "");
}
