#pragma once
// A few worker threads for the slow parts of loading (decoding images and sounds), so the
// frame never waits for them unless it needs the result right now.
#include <atomic>
#include <cstddef>
#include <memory>

namespace eng::workers {

// One piece of work. run() is called once, on a worker, or on the thread that waits for
// the job when no worker has taken it yet.
struct Job {
    enum State { Queued, Running, Done };
    std::atomic<int> state{Queued};
    size_t cost = 0;  // bigger jobs are taken first
    virtual ~Job() = default;
    virtual void run() = 0;
    bool done() const { return state.load() == Done; }
};

void submit(const std::shared_ptr<Job>& job);
// Runs the job here if no worker has taken it yet, else waits until it is done.
void wait(Job& job);
// Waits until every job submitted so far is done.
void waitAll();
// Changes the job's place in the queue (a job already taken is not affected).
void setCost(Job& job, size_t cost);

}  // namespace eng::workers
