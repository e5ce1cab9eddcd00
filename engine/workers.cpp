/*
 * Runs queued jobs on a small pool of threads that starts with the first submit. A job goes from
 * Queued to Running by an atomic compare-and-swap, so a worker and a thread calling wait can both
 * reach for it and just one runs it. The queue, the costs, the busy count and the stop flag share
 * one mutex, which is not held while a job runs.
 */
#include "engine/workers.h"

#include <SDL_image.h>
#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace eng::workers {

namespace {

class Pool {
public:
    static Pool& get() {
        static Pool p;
        return p;
    }
    void submit(const std::shared_ptr<Job>& job) {
        std::lock_guard<std::mutex> l(m_);
        startWorkers();
        queue_.push_back(job);
        work_.notify_one();
    }
    void wait(Job& job) {
        int queued = Job::Queued;
        // Winning this swap leaves the job in the queue. The worker that later pops it fails the
        // same swap and skips it.
        if (job.state.compare_exchange_strong(queued, Job::Running)) {
            job.run();
            finish(job);
            return;
        }
        std::unique_lock<std::mutex> l(m_);
        done_.wait(l, [&] { return job.done(); });
    }
    void waitAll() {
        std::unique_lock<std::mutex> l(m_);
        // Jobs a waiting thread has taken over stay queued until a worker skips them.
        done_.wait(l, [&] {
            return busy_ == 0 && std::all_of(queue_.begin(), queue_.end(), [](auto& j) { return j->done(); });
        });
    }
    void setCost(Job& job, size_t cost) {
        std::lock_guard<std::mutex> l(m_);
        // Taken under the lock because workers compare costs while choosing a job.
        job.cost = cost;
    }
    ~Pool() {
        {
            std::lock_guard<std::mutex> l(m_);
            // Workers test stop_ before the queue, so jobs still queued at exit are not run.
            stop_ = true;
        }
        work_.notify_all();
        for (auto& t : threads_) t.join();
    }

private:
    void startWorkers() {
        if (!threads_.empty()) return;
        // The image loader sets itself up on first use: do that here, on one thread.
        IMG_Init(IMG_INIT_PNG);
        unsigned n = std::thread::hardware_concurrency();
        // Leaves one core for the main thread: 4 cores give 3 workers, 16 give 6, and an unknown
        // count (0) gives 1.
        n = std::clamp(n > 1 ? n - 1 : 1u, 1u, 6u);
        for (unsigned i = 0; i < n; ++i)
            threads_.emplace_back([this] {
                pthread_setname_np(pthread_self(), "lumo-worker");
                loop();
            });
    }
    void finish(Job& job) {
        {
            std::lock_guard<std::mutex> l(m_);
            // Stored under the mutex so that a waiter cannot test the state, miss the change and
            // then sleep through the notification.
            job.state.store(Job::Done);
        }
        done_.notify_all();
    }
    void loop() {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> l(m_);
                work_.wait(l, [&] { return stop_ || !queue_.empty(); });
                if (stop_) return;
                // Among equal costs the first submitted wins, as max_element returns the first
                // maximum.
                auto biggest = std::max_element(queue_.begin(), queue_.end(),
                                                [](const auto& a, const auto& b) { return a->cost < b->cost; });
                job = std::move(*biggest);
                queue_.erase(biggest);
                ++busy_;
            }
            int queued = Job::Queued;
            if (job->state.compare_exchange_strong(queued, Job::Running)) {
                job->run();
                std::lock_guard<std::mutex> l(m_);
                job->state.store(Job::Done);
            }
            {
                std::lock_guard<std::mutex> l(m_);
                --busy_;
            }
            done_.notify_all();
        }
    }
    std::mutex m_;
    std::condition_variable work_, done_;
    std::vector<std::shared_ptr<Job>> queue_;
    std::vector<std::thread> threads_;
    int busy_ = 0;
    bool stop_ = false;
};

}  // namespace

void submit(const std::shared_ptr<Job>& job) { Pool::get().submit(job); }
void wait(Job& job) { Pool::get().wait(job); }
void waitAll() { Pool::get().waitAll(); }
void setCost(Job& job, size_t cost) { Pool::get().setCost(job, cost); }

}  // namespace eng::workers
