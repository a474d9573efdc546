// erosionProgress: how far a run of erosion passes is, read from any thread
// while another works, and a request that the work stop early. No GL, no SDL.
//
// The working side (heightField, erosion) says how many passes the run has,
// how many batches the current pass has, and when each batch and pass is
// done; the watching side reads all four numbers at once (they are packed in
// one atomic word, so a reading never mixes two moments) and may ask for a
// stop. The work looks at the request between two batches: a stopped run
// ends with whole passes only (heightField says how it leaves the heights).
// One object serves one run at a time; reset() readies it for the next.
#ifndef EROSIONPROGRESS_H
#define EROSIONPROGRESS_H

#include <atomic>
#include <cstdint>

class erosionProgress {
public:
    // One moment of a run: passesDone of passes are whole, and the pass
    // under way (when passesDone < passes) has batchesDone of batches done.
    struct state {
        int passesDone = 0;
        int passes = 0;
        int batchesDone = 0;
        int batches = 0;

        // The share of the current pass done, 0..1 (0 before its first batch).
        double passShare() const;
        // The share of the whole run done, 0..1 (1 for a run of no passes).
        double runShare() const;
    };

    // Any thread.
    state now() const;
    void requestStop() { stop.store(true); }
    bool stopRequested() const { return stop.load(); }
    // No run, no stop requested; not while a run uses the object.
    void reset();

    // The working thread, in this order: beginRun, then per pass beginPass,
    // endBatch per batch and endPass.
    void beginRun(int passes);
    void beginPass(int batches);
    void endBatch();
    void endPass();

private:
    std::atomic<std::uint64_t> packed{0};   // passesDone, passes, batchesDone, batches: 16 bits each
    std::atomic<bool> stop{false};

    void store(const state& s);
};

#endif
