#include "platform/save_writer.h"

#include <unistd.h>

#include <algorithm>
#include <new>
#include <utility>

#include "platform/save_file.h"

namespace {
// Never destroyed: a writer that lives in a static object still finds them while the
// program ends.
std::mutex& registryMutex() {
    static auto* m = new std::mutex;
    return *m;
}
std::vector<SaveWriter*>& registry() {
    static auto* r = new std::vector<SaveWriter*>;
    return *r;
}
}  // namespace

SaveWriter::SaveWriter(std::string path) : path_(std::move(path)), ownerPid_(static_cast<int>(::getpid())) {
    std::lock_guard lock(registryMutex());
    registry().push_back(this);
}

void SaveWriter::flushWritersOf(const std::string& path) {
    std::lock_guard lock(registryMutex());
    for (SaveWriter* w : registry())
        if (w->path_ == path) w->flush();
}

SaveWriter::~SaveWriter() {
    {
        std::lock_guard lock(registryMutex());
        std::erase(registry(), this);
    }
    flush();
    std::unique_lock lock(mutex_);
    stop_ = true;
    wake_.notify_all();
    std::unique_ptr<std::thread> t = std::move(thread_);
    lock.unlock();
    if (t && t->joinable()) t->join();
}

void SaveWriter::startThreadLocked() {
    // A forked process has only the thread that forked: the writer thread of the parent is
    // not there. Start over with fresh locks and a thread of our own (the bytes the parent's
    // thread was writing are the parent's business).
    const int pid = static_cast<int>(::getpid());
    if (pid != ownerPid_) {
        ownerPid_ = pid;
        (void)thread_.release();  // belongs to a thread that does not exist here
        writing_ = false;
    }
    if (!thread_) thread_ = std::make_unique<std::thread>([this] { run(); });
}

void SaveWriter::submit(std::vector<uint8_t> bytes) {
    if (static_cast<int>(::getpid()) != ownerPid_) {
        // See startThreadLocked: the locks may be in whatever state the fork caught them.
        new (&mutex_) std::mutex;
        new (&wake_) std::condition_variable;
        new (&idle_) std::condition_variable;
    }
    std::lock_guard lock(mutex_);
    startThreadLocked();
    pending_ = std::move(bytes);
    wake_.notify_one();
}

void SaveWriter::flush() {
    if (static_cast<int>(::getpid()) != ownerPid_) return;  // nothing of ours is under way
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return !pending_ && !writing_; });
}

SaveWriter::Outcome SaveWriter::last() const {
    std::lock_guard lock(mutex_);
    return last_;
}

std::vector<SaveWriter::Outcome> SaveWriter::takeFinished() {
    std::lock_guard lock(mutex_);
    return std::exchange(finished_, {});
}

void SaveWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stop_; });
        if (!pending_) return;  // stopping with nothing left
        std::vector<uint8_t> bytes = std::move(*pending_);
        pending_.reset();
        writing_ = true;
        lock.unlock();

        std::string error;
        const bool ok = WriteFileAtomically(path_, bytes, error);

        lock.lock();
        writing_ = false;
        last_ = Outcome{last_.number + 1, ok, ok ? std::string() : error};
        // A long run of failures (a full disk) keeps only the newest reasons.
        if (finished_.size() >= 64) finished_.erase(finished_.begin());
        finished_.push_back(last_);
        if (!pending_) idle_.notify_all();
    }
}
