// landscapeWriter: numbered pairs written in order on one helper thread.
#include "landscapeWriter.h"

#include <exception>
#include <new>

#include "backgroundPriority.h"
#include "landscapeFiles.h"

landscapeWriter::~landscapeWriter()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    work.notify_all();
    if (worker.joinable())
        worker.join();
}

void landscapeWriter::save(const heightField& land, std::optional<unsigned> seed, bool coloured)
{
    // Taken here, so later changes of the landscape don't reach the files;
    // only the heights are copied, the rest is rebuilt on the writer's thread.
    save(land.takeSnapshot(), seed, coloured);
}

void landscapeWriter::save(heightField::snapshot taken, std::optional<unsigned> seed, bool coloured)
{
    request copy{std::move(taken), seed, coloured};
    std::lock_guard<std::mutex> guard(lock);
    queue.push_back(std::move(copy));
    if (!worker.joinable())
        worker = std::thread(&landscapeWriter::run, this);
    work.notify_one();
}

std::vector<landscapeWriter::outcome> landscapeWriter::finished()
{
    std::lock_guard<std::mutex> guard(lock);
    std::vector<outcome> taken;
    taken.swap(results);
    return taken;
}

bool landscapeWriter::busy() const
{
    std::lock_guard<std::mutex> guard(lock);
    return writing || !queue.empty();
}

bool landscapeWriter::quiet() const
{
    std::lock_guard<std::mutex> guard(lock);
    return !writing && queue.empty() && results.empty();
}

void landscapeWriter::finish()
{
    std::unique_lock<std::mutex> guard(lock);
    done.wait(guard, [this] { return !writing && queue.empty(); });
}

// Takes the requests one at a time; the queue empties before the thread stops.
void landscapeWriter::run()
{
    runInBackground();
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        work.wait(guard, [this] { return stopping || !queue.empty(); });
        if (queue.empty())
            return;
        request next = std::move(queue.front());
        queue.pop_front();
        writing = true;
        guard.unlock();
        outcome result = write(next);
        guard.lock();
        results.push_back(std::move(result));
        writing = false;
        done.notify_all();
    }
}

// A failure, out of memory included, is reported like any other: the thread
// must not throw, and the files have removed their temporaries.
landscapeWriter::outcome landscapeWriter::write(const request& r)
{
    outcome result;
    try {
        const heightField land(r.taken);
        result.saved = r.coloured ? saveNumberedColouredLandscape(land, r.seed, result.error)
                                  : saveNumberedLandscape(land, r.seed, result.error);
    } catch (const std::bad_alloc&) {
        result.saved.clear();
        result.error = "cannot save the landscape: out of memory";
    } catch (const std::exception& failure) {
        result.saved.clear();
        result.error = std::string("cannot save the landscape: ") + failure.what();
    }
    return result;
}
