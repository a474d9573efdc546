// stepProgress: the two counts packed in one word.
#include "stepProgress.h"

#include <algorithm>

stepProgress::state stepProgress::now() const
{
    const std::uint64_t word = packed.load();
    state s;
    s.done = std::uint32_t(word >> 32);
    s.total = std::uint32_t(word);
    return s;
}

// The one store also zeroes done, the high half.
void stepProgress::begin(std::uint32_t total) { packed.store(total); }

void stepProgress::reset()
{
    packed.store(0);
    stop.store(false);
}

void stepProgress::reach(std::uint32_t done)
{
    // A begin() or reset() between this load and the store below would be overwritten.
    const std::uint32_t total = now().total;
    // After begin(10), reach(12) stores 10 of 10, so share() never passes 1.
    packed.store(std::uint64_t(std::min(done, total)) << 32 | total);
}
