// cFractal: the landscape as the rest of the program sees it: a height field
// (heightField) grown by midpoint displacement or diamond-square, the
// generation parameters and generator the keys change, and the mode it is
// drawn in: a Bezier surface, lit triangles or wire outlines over a blue sea
// plane. What drawing keeps is its `drawing`.
#ifndef FRACTAL4_H
#define FRACTAL4_H

#include <optional>
#include <string>
#include <vector>

#include "heightField.h"
#include "heightmapFile.h"
#include "terrainDrawing.h"
#include "vertexVector.h"

class cFractal : public heightField {
public:
    bool wireframe;
    bool bezierMode;

    // What is drawn, prepared once per landscape, and the code that draws it.
    terrainDrawing drawing;

    cFractal();

    void initFractal();                // seeds from the time in seconds
    void initFractal(unsigned int seed);
    // As initFractal(seed), with the depth, decay and displacement given.
    void initFractal(unsigned int seed, int depth, float decay, float displacement);
    // The heightmap file's landscape instead of a generated one, the decay and
    // displacement kept for the landscapes the keys grow next; prints
    // "Loaded <name>: ..." where the parameter line would be.
    void initFractal(unsigned int seed, const heightmap& file, const std::string& name,
                     float decay, float displacement);
    // As above for an elevation raster: the line reads "Loaded <name>:
    // <summary>, <filled> no-data points filled, N: <depth>".
    void initFractal(unsigned int seed, const heightmap& file, const std::string& name,
                     const std::string& summary, long filledPoints, float decay, float displacement);
    void generateTerrain();
    // The file shown, while the heightmap's own landscape is; else empty.
    const std::string& loadedFrom() const { return sourceName; }
    // What the caption says of an elevation raster shown; else empty.
    const std::string& loadedSummary() const { return sourceSummary; }
    // The seed that grows the landscape shown, with the current parameters,
    // when it is known: the first landscape of the seed, or that one reshaped.
    std::optional<unsigned> knownSeed() const;
    void makeBezier();
    // Rebuilds what is drawn from the current heights and normals; called after
    // every change of the heights (generation, reshaping, loading).
    void prepareDrawing();
    // Switches the relief look on or off; what is drawn is prepared again.
    void setRelief(bool on);
    bool relief() const { return drawing.relief; }
    // The mode drawn, from bezierMode (first) and wireframe.
    terrainRenderer::drawMode mode() const;
    // The sea and the landscape in the current mode, from the prepared data.
    void render();
    // As render(), with the chunk skirts left out when skirts is false.
    void render(bool skirts);

    // The parameter keys. Each returns true when the value changed: depth grows
    // a new landscape, decay and displacement reshape the current one, and the
    // parameter line is printed. At a limit nothing changes and one line says so.
    // While a heightmap file's landscape is shown there is nothing to replay:
    // displacement scales the file's heights by displacement / the displacement
    // at loading (from the file's own heights each time, so any number of
    // presses and back gives them exactly), and decay changes nothing and says so.
    bool changeDepth(int steps);
    bool changeDecay(int steps);
    bool changeDisplacement(int steps);
    // The generator key: the other generator grows a new landscape, after a
    // line naming it and before the parameter line.
    void switchGenerator();
    // Erosion passes up or down by one (steps is +1 or -1), printing the
    // parameter line; at 0 or the maximum nothing changes and one line says so.
    bool changeErosion(int steps);

private:
    std::string sourceName;
    std::vector<float> fileHeights;    // the loaded file's heights, while it is shown
    float fileDisplacement = 0;        // the displacement they were loaded at
    std::string sourceSummary;
    unsigned int firstSeed = 0;
    bool firstOfSeed = false;

    void showFile(unsigned int seed, const heightmap& file, const std::string& name,
                  float decay, float displacement);
    void printKeyHelp();
    void printParameters();
    void printLimit(const char* name, float value, int steps);
    void reshapeTerrain();
    void scaleLoadedHeights();
    bool reshapeWith(const char* name, float& parameter, float wanted, int steps);
};

#endif
