// The landscapes tests grow, made the one way the viewer and the export make
// them (makeLandscape): a recipe from a seed and a depth, its landscape, and
// a file's heights to show instead.
#ifndef TESTS_GROWNLANDSCAPE_H
#define TESTS_GROWNLANDSCAPE_H

#include "landscapeFiles.h"

inline landscapeRecipe grownRecipe(unsigned seed, int depth = heightField::defaultDepth)
{
    landscapeRecipe recipe;
    recipe.seed = seed;
    recipe.depth = depth;
    return recipe;
}

// The recipe grown into land, which keeps its integer source (nextRandom).
inline void grow(heightField& land, const landscapeRecipe& recipe)
{
    makeLandscape(recipe, landscapeFile(), land);
}

// The landscape the seed grows at the depth with the default parameters.
inline heightField grownLandscape(unsigned seed, int depth)
{
    heightField land;
    grow(land, grownRecipe(seed, depth));
    return land;
}

// A heightmap file's contents as loadLandscapeFile would give them.
inline landscapeFile heightsFile(int depth, const std::vector<float>& heights)
{
    landscapeFile file;
    file.contents.grid.depth = depth;
    file.contents.grid.heights = heights;
    return file;
}

#endif
