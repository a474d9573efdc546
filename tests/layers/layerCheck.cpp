// layerCheck: the data and file layers linked whole with no GL or SDL library:
// grows a landscape, prepares what every mode would draw and writes it as a
// heightmap and a mesh, all with no display. Exit status 0 when all of it works.
#include <cstdio>
#include <string>

#include "heightmapFile.h"
#include "landscapeFiles.h"
#include "meshFile.h"
#include "terrainLod.h"
#include "terrainMesh.h"

int main()
{
    heightField land;
    landscapeRecipe recipe;
    recipe.seed = 7;
    recipe.depth = 7;
    makeLandscape(recipe, landscapeFile(), land);

    terrainMesh mesh;
    mesh.reset(land);
    mesh.prepareFlat(land);
    mesh.prepareSmooth(land);
    terrainLod lod;
    lod.build(&land.vertices[0][0].x, sizeof(vertexVector), land.points());

    std::string error;
    heightmap loaded;
    const std::string png = "layerCheck-landscape.png", obj = "layerCheck-landscape.obj";
    bool ok = saveHeightmap(land, 7u, png, error) && saveMesh(land, obj, error) &&
              loadHeightmap(png, std::nullopt, loaded, error) && loaded.depth == 7;
    std::remove(png.c_str());
    std::remove(obj.c_str());
    if (!ok || lod.squares().empty()) {
        std::fprintf(stderr, "layerCheck: %s\n", ok ? "no chunks" : error.c_str());
        return 1;
    }
    return 0;
}
