#pragma once
// Writes the save file on a thread of its own, so that a save never holds up a frame.
// The caller turns the graph into bytes on the main thread and hands them over; the writer
// puts them into a fresh temporary file, syncs it and renames it over the save, one write
// after the other, in the order they were handed over. When saves come faster than the disk
// takes them, a write that has not started yet is replaced by the newer one: every save is
// the whole graph, so the newest bytes are all that must reach the disk.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class SaveWriter {
public:
    explicit SaveWriter(std::string path);
    // Finishes what was handed over, then ends the thread.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    const std::string& path() const { return path_; }

    // Queues `bytes` as the next content of the file and returns at once.
    void submit(std::vector<uint8_t> bytes);
    // Waits until everything handed over so far is on the disk (or has failed).
    void flush();
    // flush() of every writer of this process that writes `path`: whoever reads the file
    // sees every save handed over before.
    static void flushWritersOf(const std::string& path);

    struct Outcome {
        uint64_t number = 0;  // counts finished writes; 0: none yet
        bool ok = true;
        std::string error;  // the reason of a failed write
    };
    // The last finished write.
    Outcome last() const;
    // The outcome of every write that finished since the previous call, oldest first, for
    // the main thread to log.
    std::vector<Outcome> takeFinished();

private:
    void run();
    void startThreadLocked();

    std::string path_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<std::vector<uint8_t>> pending_;
    bool writing_ = false;
    bool stop_ = false;
    Outcome last_;
    std::vector<Outcome> finished_;
    std::unique_ptr<std::thread> thread_;
    int ownerPid_ = 0;
};
