#include "fractal4.h"

#include <GL/gl.h>

#include <vector>

cFractal::cFractal() {}

void cFractal::initFractal() { initFractal(landscapeRecipe()); }

void cFractal::initFractal(unsigned int seed)
{
    landscapeRecipe recipe;
    recipe.seed = seed;
    initFractal(recipe);
}

void cFractal::initFractal(const landscapeRecipe& recipe, const landscapeFile& file)
{
    wireframe = false;
    bezierMode = false;
    const std::optional<unsigned> seed = makeLandscape(recipe, file, *this);
    firstOfSeed = seed.has_value();
    firstSeed = seed.value_or(0);
    sourceName = recipe.heightmap;
    fileHeights = recipe.heightmap.empty() ? std::vector<float>() : file.contents.grid.heights;
    fileDisplacement = displacement;
    sourceSummary = file.throughGdal ? elevationSummary(file.contents) : "";
    prepareDrawing();
}

std::optional<unsigned> cFractal::knownSeed() const
{
    if (firstOfSeed)
        return firstSeed;
    return std::nullopt;
}

void cFractal::initSea()
{
    wireframe = false;
    bezierMode = false;
    erosionPasses = 0;
    setHeights(1, std::vector<float>(9, -1.0f));
    prepareDrawing();
}

void cFractal::copyLandscape(const cFractal& shown)
{
    static_cast<heightField&>(*this) = shown.land();
    wireframe = shown.wireframe;
    bezierMode = shown.bezierMode;
    drawing.relief = shown.drawing.relief;
    drawing.showLod = shown.drawing.showLod;
    sourceName = shown.sourceName;
    fileHeights = shown.fileHeights;
    fileDisplacement = shown.fileDisplacement;
    sourceSummary = shown.sourceSummary;
    firstSeed = shown.firstSeed;
    firstOfSeed = shown.firstOfSeed;
}

void cFractal::buildInView(const std::optional<lodCamera>& camera, float pixelError)
{
    if (!camera || grownBy() == endless)
        return;
    drawing.pixelError = pixelError;
    drawing.buildInView(*this, mode(), *camera);
}

void cFractal::adopt(cFractal& prepared)
{
    std::swap(static_cast<heightField&>(*this), static_cast<heightField&>(prepared));
    std::swap(wireframe, prepared.wireframe);
    std::swap(bezierMode, prepared.bezierMode);
    std::swap(sourceName, prepared.sourceName);
    std::swap(fileHeights, prepared.fileHeights);
    std::swap(fileDisplacement, prepared.fileDisplacement);
    std::swap(sourceSummary, prepared.sourceSummary);
    std::swap(firstSeed, prepared.firstSeed);
    std::swap(firstOfSeed, prepared.firstOfSeed);
    drawing.adopt(prepared.drawing);
    makeBezier();
}

void cFractal::generateTerrain(int presses)
{
    for (int skipped = 1; skipped < presses; skipped++)
        skipGeneration();
    generateTerrain();
}

void cFractal::generateTerrain()
{
    sourceName.clear();
    std::vector<float>().swap(fileHeights);   // = {} would keep its memory
    sourceSummary.clear();
    firstOfSeed = false;   // the generator has moved on from the seed
    generate();
    prepareDrawing();
}

void cFractal::reshapeTerrain()
{
    if (!replayable())
        firstOfSeed = false;   // nothing to replay: reshape() grows a new landscape
    sourceName.clear();
    sourceSummary.clear();
    reshape();
    prepareDrawing();
}

landscapeChange cFractal::changeDepth(int steps)
{
    const int wanted = depth() + steps;
    if (wanted < minDepth || wanted > maxDepth)
        return landscapeChange::limited(landscapeChange::depth, steps, float(depth()));
    setDepth(wanted);
    generateTerrain();
    return landscapeChange::made(landscapeChange::depth);
}

landscapeChange cFractal::changeDecay(int steps)
{
    if (!sourceName.empty())
        return {landscapeChange::notForFiles, landscapeChange::decay, steps > 0, decay};
    return reshapeWith(landscapeChange::decay, decay, steppedDecay(decay, steps), steps);
}

landscapeChange cFractal::changeDisplacement(int steps)
{
    return reshapeWith(landscapeChange::displacement, displacement,
                       steppedDisplacement(displacement, steps), steps);
}

void cFractal::switchGenerator()
{
    generator = generator == midpoint ? diamondSquare : generator == diamondSquare ? endless : midpoint;
    generateTerrain();
}

landscapeChange cFractal::changeErosion(int steps)
{
    if (!erodible())
        return {landscapeChange::notErodible, landscapeChange::erosion, steps > 0, float(erosionPasses)};
    const bool changed = steps > 0 ? addErosionPass() : removeErosionPass();
    if (!changed)
        return landscapeChange::limited(landscapeChange::erosion, steps, float(erosionPasses));
    prepareDrawing();
    return landscapeChange::made(landscapeChange::erosion);
}

// Reshapes the landscape with parameter set to wanted, unless a limit keeps it where it is.
landscapeChange cFractal::reshapeWith(landscapeChange::parameterKind kind, float& parameter,
                                     float wanted, int steps)
{
    if (wanted == parameter)
        return landscapeChange::limited(kind, steps, parameter);
    parameter = wanted;
    if (!sourceName.empty())
        scaleLoadedHeights();
    else
        reshapeTerrain();
    return landscapeChange::made(kind);
}

// The file's landscape at the current displacement; at a displacement of 0
// when loaded there is nothing to scale from, so it stays as loaded.
void cFractal::scaleLoadedHeights()
{
    const float factor = fileDisplacement > 0 ? displacement / fileDisplacement : 1.0f;
    std::vector<float> scaled(fileHeights);
    for (float& h : scaled)
        h *= factor;
    setHeights(depth(), scaled);
    prepareDrawing();
}

// Everything drawn is rebuilt here, so that a frame only replays it. An
// endless world's square is not drawn (the world's tiles are, endlessView):
// its meshes and levels of detail would be hundreds of megabytes at depth 10.
void cFractal::prepareDrawing()
{
    makeBezier();
    if (grownBy() == endless)
        drawing.setAside(*this);
    else
        drawing.prepare(*this, mode());
}

// A landscape small enough is also loaded as one evaluator patch, where the
// driver takes its order; drawing no longer needs it (the surface is
// evaluated by bezierPatch), but it keeps GL's evaluator available to check
// against. Without a context the query leaves the limit at 0 and nothing is loaded.
void cFractal::makeBezier()
{
    if (!loadsEvaluator || depth() > surfaceSamples::singlePatchDepth)
        return;
    const int n = points();
    GLint maxOrder = 0;
    glGetIntegerv(GL_MAX_EVAL_ORDER, &maxOrder);
    if (maxOrder < n)
        return;
    std::vector<GLfloat> controlPoints(size_t(n) * n * 3);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++)
            for (int k = 0; k < 3; k++)
                controlPoints[size_t((i * n + j) * 3 + k)] = vertices[i][j][k];
    // u runs along j (z), v along i (x): the generated normals then point up.
    glMap2f(GL_MAP2_VERTEX_3, 0.0f, 1.0f, 3, n, 0.0f, 1.0f, 3 * n, n, controlPoints.data());
}

void cFractal::setRelief(bool on)
{
    drawing.relief = on;
    prepareDrawing();
}

void cFractal::render() { render(true); }

pieceKind cFractal::mode() const
{
    return bezierMode ? pieceKind::smooth
           : wireframe ? pieceKind::outline
                       : pieceKind::flat;
}

void cFractal::render(bool skirts) { drawing.draw(*this, mode(), skirts); }
