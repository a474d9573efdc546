// cFractal: the landscape as the rest of the program sees it: a height field
// (heightField) grown by midpoint displacement or diamond-square, the
// generation parameters and generator the keys change, and the mode it is
// drawn in: a Bezier surface, lit triangles or wire outlines over a blue sea
// plane. What drawing keeps is its `drawing`. It prints nothing: each change
// says what it did, and the application says it.
#ifndef FRACTAL4_H
#define FRACTAL4_H

#include <optional>
#include <string>
#include <vector>

#include "heightField.h"
#include "landscapeChange.h"
#include "landscapeFiles.h"
#include "terrainDrawing.h"
#include "vertexVector.h"

// The heights change only through cFractal, which rebuilds what is drawn
// after each change; what the rest may read of them is named here.
class cFractal : private heightField {
public:
    using heightField::randomSource;
    using heightField::processRandom;
    using heightField::spacing;
    using heightField::decay;
    using heightField::displacement;
    using heightField::vertices;
    using heightField::normals;
    using heightField::nextRandom;
    using heightField::depth;
    using heightField::points;
    using heightField::cells;
    using heightField::height;
    using heightField::cellNormal;
    using heightField::pointNormal;
    using heightField::lowest;
    using heightField::highest;
    using heightField::drawnIntegers;
    using heightField::progress;
    using heightField::growth;
    using heightField::erodible;
    // The generation's own steps, open to be checked one at a time.
    using heightField::deform;
    using heightField::makeNormals;
    using heightField::makeSea;

    bool wireframe;
    bool bezierMode;
    // Off for a landscape prepared beside the view, on a thread without GL:
    // the evaluator patch (makeBezier) is then loaded when it is adopted.
    bool loadsEvaluator = true;

    // What is drawn, prepared once per landscape, and the code that draws it.
    terrainDrawing drawing;

    cFractal();

    // The landscape as a whole, for what only reads it (files, captions, meshes).
    const heightField& land() const { return *this; }

    void initFractal();                // the default recipe, seeded from the time in seconds
    void initFractal(unsigned int seed);
    // The recipe's landscape, made by makeLandscape as an export makes it: a
    // grown one, or the heights of file (the recipe's heightmap as
    // loadLandscapeFile read it), the decay and displacement kept for the
    // landscapes the keys grow next. Both drawing flags false.
    void initFractal(const landscapeRecipe& recipe, const landscapeFile& file = landscapeFile());
    // A landscape wholly under the sea (3 x 3 points 1 below it), shown
    // while the first one is made beside the view.
    void initSea();
    // A new landscape with the current parameters and generator.
    void generateTerrain();
    // As many presses of Return: the landscapes but the last are skipped
    // (their integers drawn and dropped), so the last is the one they lead to.
    void generateTerrain(int presses);
    // The landscape of shown, its parameters, source and drawing switches,
    // without what shown has drawn: a copy to change beside the view.
    void copyLandscape(const cFractal& shown);
    // Builds (without GL) the pieces a frame from camera at pixelError would
    // draw, on a copy being prepared beside the view; nothing without a camera
    // or for an endless world's square.
    void buildInView(const std::optional<lodCamera>& camera, float pixelError);
    // Takes prepared's landscape and what it has prepared for drawing in
    // place of its own, in one step; prepared gets the old ones.
    void adopt(cFractal& prepared);
    // The file shown, while the heightmap's own landscape is; else empty.
    const std::string& loadedFrom() const { return sourceName; }
    // What the caption says of an elevation raster shown; else empty.
    const std::string& loadedSummary() const { return sourceSummary; }
    // The seed that grows the landscape shown, with the current parameters,
    // when it is known: the first landscape of the seed, or that one reshaped.
    std::optional<unsigned> knownSeed() const;
    void makeBezier();
    // Rebuilds what is drawn from the current heights and normals; called after
    // every change of the heights (generation, reshaping, loading). An endless
    // world's square is never drawn, so nothing is built for it.
    void prepareDrawing();
    // Switches the relief look on or off; what is drawn is prepared again.
    void setRelief(bool on);
    bool relief() const { return drawing.relief; }
    // The mode drawn, from bezierMode (first) and wireframe.
    pieceKind mode() const;
    // The sea and the landscape in the current mode, from the prepared data.
    void render();
    // As render(), with the chunk skirts left out when skirts is false.
    void render(bool skirts);

    // The parameter keys, each saying what it did: depth grows a new
    // landscape, decay and displacement reshape the current one; at a limit
    // nothing changes. While a heightmap file's landscape is shown there is
    // nothing to replay: displacement scales the file's heights by
    // displacement / the displacement at loading (from the file's own heights
    // each time, so any number of presses and back gives them exactly), and
    // decay changes nothing.
    landscapeChange changeDepth(int steps);
    landscapeChange changeDecay(int steps);
    landscapeChange changeDisplacement(int steps);
    // The generator key: the next generator (midpoint, diamond-square,
    // endless, then midpoint again) grows a new landscape.
    void switchGenerator();
    // Erosion passes up or down by one (steps is +1 or -1); at 0 or the
    // maximum nothing changes, nor on an endless world (not erodible).
    landscapeChange changeErosion(int steps);

private:
    std::string sourceName;
    std::vector<float> fileHeights;    // the loaded file's heights, while it is shown
    float fileDisplacement = 0;        // the displacement they were loaded at
    std::string sourceSummary;
    unsigned int firstSeed = 0;
    bool firstOfSeed = false;

    void reshapeTerrain();
    void scaleLoadedHeights();
    landscapeChange reshapeWith(landscapeChange::parameterKind kind, float& parameter, float wanted,
                                int steps);
};

#endif
