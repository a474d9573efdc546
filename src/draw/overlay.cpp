// overlay: bitmap text over the frame, for the on-screen figures.
#include "overlay.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>

namespace {
struct glyphRows {
    char c;
    const char* rows;   // 7 rows of 5, top first, separated by spaces
};

// Letters are stored in upper case only, which glyph() relies on. Each string must hold exactly 7
// * 5 + 6 = 41 characters, since render() reaches a pixel by its index and checks neither
// separators nor length.
const glyphRows font[] = {
    {' ', "..... ..... ..... ..... ..... ..... ....."},
    {'0', ".###. #...# #..## #.#.# ##..# #...# .###."},
    {'1', "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'2', ".###. #...# ....# ...#. ..#.. .#... #####"},
    {'3', "##### ...#. ..#.. ...#. ....# #...# .###."},
    {'4', "...#. ..##. .#.#. #..#. ##### ...#. ...#."},
    {'5', "##### #.... ####. ....# ....# #...# .###."},
    {'6', "..##. .#... #.... ####. #...# #...# .###."},
    {'7', "##### ....# ...#. ..#.. .#... .#... .#..."},
    {'8', ".###. #...# #...# .###. #...# #...# .###."},
    {'9', ".###. #...# #...# .#### ....# ...#. .##.."},
    {'A', ".###. #...# #...# ##### #...# #...# #...#"},
    {'B', "####. #...# #...# ####. #...# #...# ####."},
    {'C', ".###. #...# #.... #.... #.... #...# .###."},
    {'D', "###.. #..#. #...# #...# #...# #..#. ###.."},
    {'E', "##### #.... #.... ####. #.... #.... #####"},
    {'F', "##### #.... #.... ####. #.... #.... #...."},
    {'G', ".###. #...# #.... #.### #...# #...# .####"},
    {'H', "#...# #...# #...# ##### #...# #...# #...#"},
    {'I', ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'J', "..### ...#. ...#. ...#. ...#. #..#. .##.."},
    {'K', "#...# #..#. #.#.. ##... #.#.. #..#. #...#"},
    {'L', "#.... #.... #.... #.... #.... #.... #####"},
    {'M', "#...# ##.## #.#.# #.#.# #...# #...# #...#"},
    {'N', "#...# #...# ##..# #.#.# #..## #...# #...#"},
    {'O', ".###. #...# #...# #...# #...# #...# .###."},
    {'P', "####. #...# #...# ####. #.... #.... #...."},
    {'Q', ".###. #...# #...# #...# #.#.# #..#. .##.#"},
    {'R', "####. #...# #...# ####. #.#.. #..#. #...#"},
    {'S', ".#### #.... #.... .###. ....# ....# ####."},
    {'T', "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'U', "#...# #...# #...# #...# #...# #...# .###."},
    {'V', "#...# #...# #...# #...# #...# .#.#. ..#.."},
    {'W', "#...# #...# #...# #.#.# #.#.# #.#.# .#.#."},
    {'X', "#...# #...# .#.#. ..#.. .#.#. #...# #...#"},
    {'Y', "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.."},
    {'Z', "##### ....# ...#. ..#.. .#... #.... #####"},
    {'.', "..... ..... ..... ..... ..... .##.. .##.."},
    {',', "..... ..... ..... ..... .##.. ..#.. .#..."},
    {'-', "..... ..... ..... ##### ..... ..... ....."},
    {':', "..... .##.. .##.. ..... .##.. .##.. ....."},
    {'/', "..... ....# ...#. ..#.. .#... #.... ....."},
    {'%', "##... ##..# ...#. ..#.. .#... #..## ...##"},
    {'=', "..... ..... ##### ..... ##### ..... ....."},
};

// One quad of w x h, its top-left corner at (x, y) in a y-up viewport; inside glBegin(GL_QUADS).
void rectangle(int x, int y, int w, int h)
{
    // Counter-clockwise from the top-left corner; y - h is the lower edge because y points up.
    glVertex2i(x, y);
    glVertex2i(x, y - h);
    glVertex2i(x + w, y - h);
    glVertex2i(x + w, y);
}
}

const char* overlay::glyph(char c)
{
    // The cast keeps a negative char out of std::toupper, whose behaviour is undefined for it.
    char wanted = char(std::toupper(static_cast<unsigned char>(c)));
    for (const glyphRows& g : font)
        if (g.c == wanted)
            return g.rows;
    // render() skips a character without a glyph, but its cell stays blank, so the text after it
    // does not shift.
    return nullptr;
}

int overlay::panelWidth(const std::vector<std::string>& lines) const
{
    std::size_t longest = 0;
    for (const std::string& line : lines)
        longest = std::max(longest, line.size());
    // Counts chars, drawn or not, at the same advance render() uses, so the panel reaches past the
    // end of the longest line. The margin is in screen pixels and is not multiplied by scale.
    return 2 * margin + int(longest) * advance * scale;
}

int overlay::panelHeight(const std::vector<std::string>& lines) const
{
    return 2 * margin + int(lines.size()) * lineHeight * scale;
}

void overlay::render(const std::vector<std::string>& lines, int width, int height) const
{
    // Without lines not even the panel is drawn, which would otherwise be a black square of two
    // margins a side.
    if (lines.empty())
        return;
    // Screen pixels, origin at the bottom left, drawn over the whole frame in flat colours.
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
        glLoadIdentity();
        glOrtho(0, width, 0, height, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
            glLoadIdentity();
            // These groups cover what is changed below: the enable switches, the current colour
            // and the polygon mode. The matrix mode is not among them, so it is set by hand at the
            // end.
            glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_POLYGON_BIT);
                glDisable(GL_LIGHTING);
                glDisable(GL_DEPTH_TEST);
                glDisable(GL_CULL_FACE);
                glDisable(GL_TEXTURE_2D);
                // Glyph pixels are quads, so a line mode left by the caller would draw them as
                // outlines.
                glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
                glBegin(GL_QUADS);
                    glColor3f(0, 0, 0);
                    rectangle(0, height, panelWidth(lines), panelHeight(lines));
                glEnd();
                glBegin(GL_QUADS);
                    glColor3f(1, 1, 1);
                    for (std::size_t n = 0; n < lines.size(); n++) {
                        // The upper edge of line n; later lines go down the screen, towards
                        // smaller y.
                        int top = height - margin - int(n) * lineHeight * scale;
                        for (std::size_t k = 0; k < lines[n].size(); k++) {
                            const char* rows = glyph(lines[n][k]);
                            if (!rows)
                                continue;
                            int left = margin + int(k) * advance * scale;
                            // Each row takes glyphWidth + 1 characters, the extra one being the
                            // space. With 5 columns, row 2, column 2 of '1' is character 2 * 6 + 2
                            // = 14, a '#', drawn as a square of scale pixels a side.
                            for (int row = 0; row < glyphHeight; row++)
                                for (int column = 0; column < glyphWidth; column++)
                                    if (rows[row * (glyphWidth + 1) + column] == '#')
                                        rectangle(left + column * scale, top - row * scale, scale, scale);
                        }
                    }
                glEnd();
            glPopAttrib();
        glPopMatrix();
        // glPopMatrix acts on the current mode's stack, so projection must be selected again
        // before its own matrix is popped. The modelview mode is left current afterwards, whatever
        // it was on entry.
        glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}
