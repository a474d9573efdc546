// options: what the command line chose, and the landscape recipe it describes.
#include "options.h"

landscapeRecipe options::recipe() const
{
    landscapeRecipe r;
    r.heightmap = heightmap;
    r.heights = heights;
    if (seeded)
        r.seed = seed;
    r.depth = depth;
    r.depthChosen = depthGiven;
    r.window = window;
    r.verticalExaggeration = verticalExaggeration;
    r.decay = decay;
    r.displacement = displacement;
    r.generator = generator;
    r.erosion = erosion;
    r.at = at;
    r.coloured = relief;
    return r;
}
