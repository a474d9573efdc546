/*
 * SDL passes each event to filter, which adds mouse motion to a sum and keeps other events in a
 * bounded queue. next and takeMotion empty the two separately, so the order between motion and
 * other events is lost. Both are shared statics without a lock: use one thread.
 */
#include "inputBacklog.h"

#include <deque>

namespace {
// SDL calls the filter with no user data: the backlog is the program's one.
std::deque<SDL_Event> kept;
inputBacklog::motion summed;
}

int SDLCALL inputBacklog::filter(const SDL_Event* event)
{
    if (event->type == SDL_MOUSEMOTION) {
        summed.x += event->motion.xrel;
        summed.y += event->motion.yrel;
    } else if (kept.size() < limit) {
        kept.push_back(*event);
    }
    return 0;
}

bool inputBacklog::next(SDL_Event& event)
{
    if (kept.empty())
        return false;
    event = kept.front();
    kept.pop_front();
    return true;
}

bool inputBacklog::waiting()
{
    return !kept.empty();
}

inputBacklog::motion inputBacklog::takeMotion()
{
    motion taken = summed;
    summed = motion();
    return taken;
}

bool inputBacklog::moved()
{
    return summed.x != 0 || summed.y != 0;
}

void inputBacklog::clear()
{
    kept.clear();
    summed = motion();
}
