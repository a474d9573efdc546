// The on-screen text through a real GL context: each glyph's pixels where
// the font puts them, the panel behind the text, and GL state put back.
#include "glContext.h"
#include "overlay.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Used as width and height, both for drawing and for reading back, so the window must be at least
// this large.
const int side = 400;

class overlayPixels : public glTest {
protected:
    std::vector<unsigned char> data;

    // The window cleared to blue, then the lines drawn over it and read back.
    void draw(const std::vector<std::string>& lines, const overlay& text = overlay())
    {
        // Blue marks pixels the overlay never touched, apart from its black panel and white text.
        glClearColor(0, 0, 1, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        text.render(lines, side, side);
        data.assign(side * side * 3, 0);
        // With 1, rows are packed without padding, as the index sum in `at` expects. The default
        // of 4 would pad rows whose byte length is not a multiple of 4.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, side, side, GL_RGB, GL_UNSIGNED_BYTE, data.data());
    }

    // Rows count from the top, as on the screen.
    std::array<int, 3> at(int x, int fromTop) const
    {
        // glReadPixels returns the bottom row first, so the row is flipped: at(0, 0) reads from
        // byte 399 * 400 * 3 = 478800.
        const unsigned char* p = &data[((side - 1 - fromTop) * side + x) * 3];
        return {p[0], p[1], p[2]};
    }
    bool white(int x, int fromTop) const { return at(x, fromTop) == std::array<int, 3>{255, 255, 255}; }
    bool black(int x, int fromTop) const { return at(x, fromTop) == std::array<int, 3>{0, 0, 0}; }
    bool blue(int x, int fromTop) const { return at(x, fromTop) == std::array<int, 3>{0, 0, 255}; }

    // Every font pixel of c, drawn at column k of line n, white where the font
    // says '#' and black elsewhere.
    void expectGlyph(char c, int n, int k, const overlay& text)
    {
        const char* rows = overlay::glyph(c);
        // Stops before the null pointer is read below; it leaves only this helper, and the calling
        // test goes on.
        ASSERT_NE(rows, nullptr) << c;
        int left = overlay::margin + k * overlay::advance * text.scale;
        int top = overlay::margin + n * overlay::lineHeight * text.scale;
        for (int row = 0; row < overlay::glyphHeight; row++)
            for (int column = 0; column < overlay::glyphWidth; column++)
                for (int dy = 0; dy < text.scale; dy++)
                    for (int dx = 0; dx < text.scale; dx++) {
                        int x = left + column * text.scale + dx, y = top + row * text.scale + dy;
                        // Each font row is followed by one extra character in the string, hence
                        // the stride of glyphWidth + 1.
                        bool lit = rows[row * (overlay::glyphWidth + 1) + column] == '#';
                        EXPECT_TRUE(lit ? white(x, y) : black(x, y))
                            << "'" << c << "' row " << row << " column " << column;
                    }
    }
};

TEST_F(overlayPixels, glyphsLandOnTheirCellsLineByLine)
{
    overlay text;
    draw({"R8", "", "W%Z"}, text);
    expectGlyph('R', 0, 0, text);
    expectGlyph('8', 0, 1, text);
    expectGlyph('W', 2, 0, text);
    expectGlyph('%', 2, 1, text);
    expectGlyph('Z', 2, 2, text);
}

TEST_F(overlayPixels, scaleMultipliesEveryFontPixel)
{
    overlay text;
    text.scale = 3;
    draw({"Q4"}, text);
    expectGlyph('Q', 0, 0, text);
    expectGlyph('4', 0, 1, text);
}

// The panel is as wide as the longest line, the 8 characters of "DEPTH 10", and the last factor 2
// in both sums is the default scale. The pixel at (w - 1, h - 1) is beside the short second line,
// so it shows that the panel is not cut to each line.
TEST_F(overlayPixels, aBlackPanelCoversTheTextAndNothingElse)
{
    overlay text;
    std::vector<std::string> lines = {"DEPTH 10", "X"};
    draw(lines, text);
    int w = text.panelWidth(lines), h = text.panelHeight(lines);
    EXPECT_EQ(w, 2 * overlay::margin + 8 * overlay::advance * 2);
    EXPECT_EQ(h, 2 * overlay::margin + 2 * overlay::lineHeight * 2);
    EXPECT_TRUE(black(w - 1, h - 1));
    EXPECT_TRUE(black(0, 0));
    // Column w and row h are the first ones outside the panel, which catches a panel one pixel too
    // large.
    EXPECT_TRUE(blue(w, 0));
    EXPECT_TRUE(blue(0, h));
    EXPECT_TRUE(blue(side - 1, side - 1));
}

TEST_F(overlayPixels, lowerCaseShowsAsCapitalsAndUnknownCharactersAsBlanks)
{
    draw({"fps~1"});
    // Copied because the next draw overwrites `data`.
    std::vector<unsigned char> lower = data;
    draw({"FPS 1"});
    // Comparing the whole window also shows that a character without a glyph still takes a full
    // column, or the 1 would land elsewhere.
    EXPECT_EQ(data, lower);
    EXPECT_EQ(overlay::glyph('~'), nullptr);
    EXPECT_NE(overlay::glyph('f'), nullptr);
}

// Without lines even the margins are left out, so no empty black box appears in the corner.
TEST_F(overlayPixels, nothingIsDrawnForNoLines)
{
    draw({});
    EXPECT_TRUE(blue(0, 0));
    EXPECT_TRUE(blue(overlay::margin + 1, overlay::margin + 1));
}

// Drawn at the end of a lit, depth-tested, perspective frame whatever its state.
TEST_F(glTest, overlayPutsMatricesEnablesColourAndPolygonModeBack)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // This projection and the translation below differ from the identity, so a matrix that was
    // reset instead of restored would show.
    glFrustum(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    // If this stayed in force while the overlay draws, its filled panel would come out as an
    // outline.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glColor3f(0.25f, 0.5f, 0.75f);
    std::array<GLdouble, 16> projection, modelview;
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview.data());

    overlay().render({"FPS 60.0"}, side, side);

    std::array<GLdouble, 16> projectionAfter, modelviewAfter;
    glGetDoublev(GL_PROJECTION_MATRIX, projectionAfter.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, modelviewAfter.data());
    EXPECT_EQ(projectionAfter, projection);
    EXPECT_EQ(modelviewAfter, modelview);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // GL_POLYGON_MODE returns two values, front and back, so the array needs room for both.
    GLint polygon[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygon);
    EXPECT_EQ(polygon[0], GL_LINE);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    // Would also report an unbalanced push or pop of a GL stack during the calls above.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
}

}
