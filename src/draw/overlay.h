// overlay: a few lines of text over the finished frame, top left on a black
// panel, in a built-in 5 x 7 pixel font of capitals, digits and a little
// punctuation, drawn as quads with fixed-function GL.
#ifndef OVERLAY_H
#define OVERLAY_H

#include <string>
#include <vector>

class overlay {
public:
    static const int glyphWidth = 5, glyphHeight = 7;   // font pixels
    static const int advance = 6, lineHeight = 9;       // font pixels, spacing included
    static const int margin = 4;                        // screen pixels around the text
    int scale = 2;                                      // screen pixels per font pixel

    // Draws lines over a viewport of width x height pixels, whatever the
    // matrices hold: lower-case letters as capitals, characters without a
    // glyph as blanks. Matrices, enables and the current colour are put back.
    void render(const std::vector<std::string>& lines, int width, int height) const;

    // The glyph of c as 7 rows of 5 columns, top row first, '#' lit and '.'
    // dark; nullptr when the font has none (the space has one, all dark).
    static const char* glyph(char c);

    // Screen pixels the panel covers for these lines, margins included.
    int panelWidth(const std::vector<std::string>& lines) const;
    int panelHeight(const std::vector<std::string>& lines) const;
};

#endif
