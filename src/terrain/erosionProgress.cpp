// erosionProgress: the four counts packed in one word, and the shares.
#include "erosionProgress.h"

namespace {
// The mask keeps a count from spilling into its neighbours' bits; 65536 would read back as 0.
std::uint64_t field(int value, int shift) { return std::uint64_t(value & 0xFFFF) << shift; }
int fieldOf(std::uint64_t word, int shift) { return int((word >> shift) & 0xFFFF); }
}

double erosionProgress::state::passShare() const
{
    return batches > 0 ? double(batchesDone) / batches : 0.0;
}

double erosionProgress::state::runShare() const
{
    if (passes <= 0)
        return 1.0;
    // With 1 of 4 passes whole and 16 of 32 batches done, the run's share is (1 + 0.5) / 4 =
    // 0.375.
    const double current = passesDone < passes ? passShare() : 0.0;
    return (passesDone + current) / passes;
}

erosionProgress::state erosionProgress::now() const
{
    const std::uint64_t word = packed.load();
    state s;
    s.passesDone = fieldOf(word, 48);
    s.passes = fieldOf(word, 32);
    s.batchesDone = fieldOf(word, 16);
    s.batches = fieldOf(word, 0);
    return s;
}

void erosionProgress::store(const state& s)
{
    packed.store(field(s.passesDone, 48) | field(s.passes, 32) | field(s.batchesDone, 16) |
                 field(s.batches, 0));
}

void erosionProgress::reset()
{
    store(state());
    stop.store(false);
}

void erosionProgress::beginRun(int passes)
{
    // Starts from zeroed counts but leaves the stop flag alone, so a stop requested before this
    // still holds.
    state s;
    s.passes = passes;
    store(s);
}

void erosionProgress::beginPass(int batches)
{
    state s = now();
    s.batchesDone = 0;
    s.batches = batches;
    store(s);
}

void erosionProgress::endBatch()
{
    // Load, change and store are separate steps, so a second writing thread could lose a count.
    state s = now();
    s.batchesDone++;
    store(s);
}

void erosionProgress::endPass()
{
    state s = now();
    s.passesDone++;
    // Cleared in the same store that counts the pass, so no reader sees its batches counted twice.
    s.batchesDone = 0;
    s.batches = 0;
    store(s);
}
