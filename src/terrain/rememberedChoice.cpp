// rememberedChoice: the last choice and an exact comparison of what it
// depended on; a view that differs in any bit chooses afresh.
#include "rememberedChoice.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {
bool sameCamera(const lodCamera& a, const lodCamera& b)
{
    // Elements are compared with ==, without tolerance, so the slightest camera movement makes
    // find return null.
    return std::equal(std::begin(a.modelview), std::end(a.modelview), std::begin(b.modelview)) &&
           std::equal(std::begin(a.projection), std::end(a.projection), std::begin(b.projection)) &&
           std::equal(std::begin(a.viewport), std::end(a.viewport), std::begin(b.viewport));
}

bool sameView(const rememberedChoice::view& a, const rememberedChoice::view& b)
{
    return sameCamera(a.camera, b.camera) && a.pixelError == b.pixelError && a.kind == b.kind &&
           a.sea == b.sea && a.uniformLevels == b.uniformLevels && a.skipHidden == b.skipHidden &&
           a.fogFree == b.fogFree;
}
}

const rememberedChoice::pieces* rememberedChoice::find(const terrainLod& lod, const view& seen) const
{
    // The address alone is not enough, since the same object may have been built again; its build
    // number tells the two apart.
    if (!held || from != &lod || build != lod.buildNumber() || !sameView(kept, seen))
        return nullptr;
    // Points into this object, so a later keep changes what the caller sees through it.
    return &result;
}

// Replaces the one choice held, so alternating between two views finds neither.
void rememberedChoice::keep(const terrainLod& lod, const view& seen, pieces chosen)
{
    held = true;
    from = &lod;
    build = lod.buildNumber();
    kept = seen;
    result = std::move(chosen);
}
