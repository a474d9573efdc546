// terrainLod: the choice without the pieces nearer land hides, and whether
// any land can come between the eye and the near plane.
#include "terrainLod.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "horizon.h"

namespace {
// What is drawn solid where the land stands at `land`: the land, or the sea
// over it; beyond any height when nothing is.
float solidAt(float land, terrainLod::solids solid)
{
    if (solid.land)
        return solid.sea ? std::max(land, 0.0f) : land;
    return solid.sea ? 0.0f : -1e30f;
}
}

// Whether nothing drawn can come between the eye and the near plane: no
// land (nor sea) within reach of the near plane's corners is that high.
bool terrainLod::eyeClearOfLand(const lodCamera& camera, const double eye[3], solids solid) const
{
    const double* p = camera.projection;
    const double reach = camera.nearPlane() * std::sqrt(1 + 1 / (p[0] * p[0]) + 1 / (p[5] * p[5]));
    auto near = [&](const lodBox& b) {
        return b.low[0] <= eye[0] + reach && b.high[0] >= eye[0] - reach && b.low[2] <= eye[2] + reach &&
               b.high[2] >= eye[2] - reach;
    };
    double top = -1e30;
    for (int k = 0; k < leaves(); k++) {
        const square& c = squareList[std::size_t(k)];
        if (near(c.box))
            top = std::max(top, double(solidAt(c.box.high[1], solid)));
    }
    return eye[1] - reach > top;
}

std::vector<terrainLod::choice> terrainLod::withoutHidden(const lodCamera& camera,
                                                          const std::vector<choice>& chosen,
                                                          solids solid) const
{
    double eye[3];
    camera.eyePosition(eye);
    if (nodes.empty() || !(solid.land || solid.sea) || !eyeClearOfLand(camera, eye, solid))
        return chosen;
    const square& whole = squareList[std::size_t(nodes[0].square)];
    // The solids reach well below the lowest floor: neighbours' images then
    // overlap along their shared sides instead of only touching.
    const float bottom = solidAt(whole.floor, solid) - (whole.box.high[1] - whole.box.low[1]) - 1;
    horizon seen(camera);
    excludeBeyondEdges(seen, eye, bottom, solid);
    const std::vector<int> choiceOf = chosenIndices(chosen);
    const std::vector<char> holds = nodesHolding(choiceOf);
    std::vector<choice> kept;
    hideFrom(0, {seen, eye, chosen, choiceOf, holds, bottom, solid}, kept);
    return kept;
}

// Lines of sight that pass under the landscape's edge, on the sides the
// eye is beyond, see below the land: nothing is known to cover them.
void terrainLod::excludeBeyondEdges(horizon& seen, const double eye[3], float bottom, solids solid) const
{
    const lodBox& whole = squareList[std::size_t(nodes[0].square)].box;
    for (int k = 0; k < leaves(); k++) {
        const lodBox& c = squareList[std::size_t(k)].box;
        const float top = solidAt(c.high[1], solid);
        for (int axis : {0, 2})
            for (bool upper : {false, true}) {
                const float edge = upper ? whole.high[axis] : whole.low[axis];
                const bool beyond = upper ? eye[axis] > edge : eye[axis] < edge;
                if (!beyond || (upper ? c.high[axis] : c.low[axis]) != edge)
                    continue;
                lodBox side = {{c.low[0], bottom, c.low[2]}, {c.high[0], top, c.high[2]}};
                side.low[axis] = side.high[axis] = edge;
                seen.exclude(side);
            }
    }
}

// Per square: the index of its choice, or -1.
std::vector<int> terrainLod::chosenIndices(const std::vector<choice>& chosen) const
{
    std::vector<int> choiceOf(squareList.size(), -1);
    for (std::size_t k = 0; k < chosen.size(); k++)
        choiceOf[std::size_t(chosen[k].square)] = int(k);
    return choiceOf;
}

// Which nodes hold a choice, themselves or below: the rest lie outside
// the view, yet the sea over them may be in it.
std::vector<char> terrainLod::nodesHolding(const std::vector<int>& choiceOf) const
{
    std::vector<char> holds(nodes.size(), 0);
    for (std::size_t n = nodes.size(); n-- > 0;) {   // children come after their parent
        holds[n] = choiceOf[std::size_t(nodes[n].square)] >= 0;
        if (nodes[n].child[0] >= 0)
            for (int child : nodes[n].child)
                holds[n] |= holds[std::size_t(child)];
    }
    return holds;
}

// Nearest first: a piece whose image lies in the spans covered so far is left
// out; every piece, and every part of the landscape with no choice in it,
// covers with the solid beneath its floor what lies behind it.
void terrainLod::hideFrom(int index, const hiding& h, std::vector<choice>& kept) const
{
    const node& n = nodes[std::size_t(index)];
    const square& c = squareList[std::size_t(n.square)];
    const int chosen = h.choiceOf[std::size_t(n.square)];
    if (h.holds[std::size_t(index)] && chosen < 0) {
        for (int q : nearestFirst(n, h.eye))
            hideFrom(n.child[q], h, kept);
        return;
    }
    if (chosen >= 0) {
        if (h.seen.hides(c.box))
            return;
        kept.push_back(h.chosen[std::size_t(chosen)]);
    }
    const lodBox beneath = {{c.box.low[0], h.bottom, c.box.low[2]},
                            {c.box.high[0], solidAt(c.floor, h.solid), c.box.high[2]}};
    h.seen.cover(beneath);
}
