// viewerText: the window caption and the on-screen figure lines, made from
// plain values so they are checked without a window.
#ifndef VIEWERTEXT_H
#define VIEWERTEXT_H

#include <cstddef>
#include <string>
#include <vector>

#include "heightField.h"
#include "pieceRegion.h"

// What the caption names: the landscape's source and its parameters.
struct captionFacts {
    std::string loadedFrom;            // the heightmap's name; empty for a grown landscape
    std::string loadedSummary;         // what the heightmap held, when it says more
    int depth = 0;
    float decay = 0;
    float displacement = 0;
    heightField::generatorKind generator = heightField::midpoint;
    int erosionPasses = 0;
    bool relief = false;
    bool seeded = false;               // seed given on the command line
    unsigned int seed = 0;
    std::string working;               // what runs beside the view; empty when nothing does
    bool landscapeShown = true;        // false while the first landscape is being made
};

// The program name, then the heightmap or the generation parameters, the
// generator when it is not midpoint, erosion, the relief look and any seed,
// then what runs beside the view; before the first landscape is shown, only
// what runs.
std::string captionText(const captionFacts& facts);

// What the figures show: the frame figures, the drawing, the view, the pawn.
struct figureFacts {
    double framesPerSecond = 0;
    double millisPerFrame = 0;
    std::size_t triangles = 0;
    float bound = 0;                   // the level of detail's pixel bound; 0 where it draws all
    int depth = 0;
    pieceKind mode = pieceKind::flat;  // what the landscape is drawn as
    bool planView = false;
    float x = 0, y = 0, z = 0;         // the pawn's position
    std::string working;               // what runs beside the view; empty when nothing does
};

// Four lines: frame rate and time, triangles (and the bound they were chosen
// by, where there is one), depth with mode and view, position; a fifth, in
// capitals, says what runs beside the view.
std::vector<std::string> figureText(const figureFacts& facts);

#endif
