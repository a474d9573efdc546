// rememberedChoice: the pieces a frame chose from a level of detail, and
// what they were chosen under, so that the next frame from the same view
// over the same build draws them again without choosing afresh: at rest the
// choice and the hidden-land test were most of a frame's own work. No GL.
#ifndef REMEMBEREDCHOICE_H
#define REMEMBEREDCHOICE_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lodCamera.h"
#include "pieceRegion.h"
#include "terrainLod.h"

class rememberedChoice {
public:
    // What a frame's choice depends on besides the level of detail itself.
    struct view {
        lodCamera camera;
        float pixelError;
        pieceKind kind;
        bool sea;             // the sea hides land as the land does
        bool uniformLevels;
        bool skipHidden;
        double fogFree;       // pieces wholly nearer go first, drawn without fog
    };
    struct pieces {
        std::vector<terrainLod::choice> chosen;   // the fogless ones first
        std::size_t fogless = 0;
        std::size_t hidden = 0;
    };

    // The pieces kept for lod seen so, or none: lod is the same object,
    // built no other time since, and every part of the view is equal.
    const pieces* find(const terrainLod& lod, const view& seen) const;
    void keep(const terrainLod& lod, const view& seen, pieces chosen);
    void forget() { held = false; }

private:
    bool held = false;
    const terrainLod* from = nullptr;
    std::uint64_t build = 0;
    view kept{};
    pieces result;
};

#endif
