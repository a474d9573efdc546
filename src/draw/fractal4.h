// cFractal: the landscape as the rest of the program sees it: a height field
// (heightField) grown by midpoint displacement, the generation parameters the
// keys change, and its drawing as a Bezier surface, lit triangles or wire
// outlines over a blue sea plane.
#ifndef FRACTAL4_H
#define FRACTAL4_H

#include <optional>
#include <string>

#include "heightField.h"
#include "heightmapFile.h"
#include "reliefLook.h"
#include "terrainLod.h"
#include "terrainMesh.h"
#include "terrainRenderer.h"
#include "vertexVector.h"

class cFractal : public heightField {
public:
    bool wireframe;
    bool bezierMode;
    bool showLod = false;     // colour each chunk by its level of detail
    float pixelError = terrainLod::defaultPixelError;
    bool relief = false;      // the relief look; change it with setRelief

    // What is drawn, prepared once per landscape, and the code that draws it.
    terrainMesh mesh;
    terrainLod flatLod;
    terrainLod smoothLod;
    terrainRenderer renderer;
    reliefLook look;          // the relief look's colours and normals, while it is on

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
    void generateTerrain();
    // The file shown, while the heightmap's own landscape is; else empty.
    const std::string& loadedFrom() const { return sourceName; }
    // The seed that grows the landscape shown, with the current parameters,
    // when it is known: the first landscape of the seed, or that one reshaped.
    std::optional<unsigned> knownSeed() const;
    void makeBezier();
    // Rebuilds what is drawn from the current heights and normals; called after
    // every change of the heights (generation, reshaping, loading). Small
    // landscapes get every mode's data; from the level-of-detail depth on,
    // the current mode's, and another mode's when first drawn.
    void prepareDrawing();
    // Switches the relief look on or off; what is drawn is prepared again.
    void setRelief(bool on);
    // The sea and the landscape in the current mode, from the prepared data.
    void render();
    // As render(), with the chunk skirts left out when skirts is false.
    void render(bool skirts);

    // The parameter keys. Each returns true when the value changed: depth grows
    // a new landscape, decay and displacement reshape the current one, and the
    // parameter line is printed. At a limit nothing changes and one line says so.
    bool changeDepth(int steps);
    bool changeDecay(int steps);
    bool changeDisplacement(int steps);
    // Erosion passes up or down by one (steps is +1 or -1), printing the
    // parameter line; at 0 or the maximum nothing changes and one line says so.
    bool changeErosion(int steps);

private:
    std::string sourceName;
    unsigned int firstSeed = 0;
    bool firstOfSeed = false;

    void prepareMode(bool smooth);
    void printKeyHelp();
    void printParameters();
    void printLimit(const char* name, float value, int steps);
    void reshapeTerrain();
    bool reshapeWith(const char* name, float& parameter, float wanted, int steps);
};

#endif
