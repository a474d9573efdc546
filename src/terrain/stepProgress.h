// stepProgress: how far one long step is (a generation's integers, a file's
// rows), read from any thread while another works. No GL, no SDL.
//
// The working side says how many units the step has, then how many are done;
// the watching side reads both at once (packed in one atomic word, so a
// reading never mixes two moments) and may ask that the step end early.
// One object serves one step at a time.
#ifndef STEPPROGRESS_H
#define STEPPROGRESS_H

#include <atomic>
#include <cstdint>

class stepProgress {
public:
    struct state {
        std::uint32_t done = 0;
        std::uint32_t total = 0;   // 0: no step has begun

        // done of total, 0..1 (0 before a step begins).
        double share() const { return total > 0 ? double(done) / total : 0.0; }
    };

    // Any thread.
    state now() const;

    // The working thread: a step of total units, none done yet.
    void begin(std::uint32_t total);
    // done units of the step begun are whole (at most its total).
    void reach(std::uint32_t done);
    // No step: total 0 again, no stop asked.
    void reset();

    // Any thread: the step is not wanted any more. Work that can end early
    // (a file's reading) looks at it as it tells its units and fails.
    void requestStop() { stop.store(true); }
    bool stopRequested() const { return stop.load(); }

private:
    std::atomic<std::uint64_t> packed{0};   // done in the high 32 bits, total in the low
    std::atomic<bool> stop{false};
};

#endif
