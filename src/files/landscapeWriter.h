// landscapeWriter: saves numbered landscape sets (E) on a helper thread, from
// a copy of the heights taken when asked (a snapshot: the field itself is
// rebuilt on the helper), so the view keeps drawing while a
// large landscape is written. Pairs are written one after another, each under
// the first number free for both of its files, so two quick requests give two
// whole pairs, never a mixed one.
#ifndef LANDSCAPEWRITER_H
#define LANDSCAPEWRITER_H

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "heightField.h"

class landscapeWriter {
public:
    // What became of one request: the names written, or the reason nothing was.
    struct outcome {
        std::vector<std::string> saved;
        std::string error;
    };

    landscapeWriter() = default;
    landscapeWriter(const landscapeWriter&) = delete;
    landscapeWriter& operator=(const landscapeWriter&) = delete;
    // Finishes every pair asked for before it goes.
    ~landscapeWriter();

    // Queues landscape-NNNN.png and .obj of the landscape as it is now; when
    // coloured, also its colour map and material (the relief look's export).
    void save(const heightField& land, std::optional<unsigned> seed, bool coloured = false);
    // The same for a snapshot already taken (an endless world's square elsewhere).
    void save(heightField::snapshot taken, std::optional<unsigned> seed, bool coloured = false);
    // The requests finished since the last call, in the order they were made.
    std::vector<outcome> finished();
    // True while a request is queued or being written.
    bool busy() const;
    // True when nothing is queued, being written or waiting to be reported.
    bool quiet() const;
    // Waits until every request made so far is written (or has failed).
    void finish();

private:
    struct request {
        heightField::snapshot taken;
        std::optional<unsigned> seed;
        bool coloured;
    };
    mutable std::mutex lock;
    std::condition_variable work;   // a request came, or the writer is to stop
    std::condition_variable done;   // a request was finished
    std::deque<request> queue;
    std::vector<outcome> results;
    bool writing = false;
    bool stopping = false;
    std::thread worker;

    void run();
    static outcome write(const request& r);
};

#endif
