#pragma once
// Keeps every worker busy until opened, so a test can look at an image that has not
// arrived yet, or have the main thread decode what it waits for itself.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/workers.h"

namespace testsupport {

struct WorkerGate {
    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    std::vector<std::shared_ptr<eng::workers::Job>> jobs;

    struct Hold : eng::workers::Job {
        WorkerGate* gate;
        explicit Hold(WorkerGate* g) : gate(g) { cost = SIZE_MAX; }
        void run() override {
            std::unique_lock<std::mutex> l(gate->m);
            gate->cv.wait(l, [&] { return gate->open; });
        }
    };
    WorkerGate() {
        for (int i = 0; i < 16; ++i) {
            jobs.push_back(std::make_shared<Hold>(this));
            eng::workers::submit(jobs.back());
        }
    }
    void release() {
        {
            std::lock_guard<std::mutex> l(m);
            open = true;
        }
        cv.notify_all();
    }
    ~WorkerGate() {
        release();
        for (auto& j : jobs) eng::workers::wait(*j);
    }
};

}  // namespace testsupport
