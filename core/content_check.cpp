/*
 * Reads a tab-separated manifest, compares file sizes on the calling thread, then hashes the files
 * on one worker thread. Both halves share a single process-wide Checker: callers poll its atomic
 * state and read the problem text under its mutex. The first failure ends the pass, and Good is
 * set only once the worker has gone through the whole list.
 */
#include "core/content_check.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/sha256.h"

namespace {

struct Entry {
    std::string path;
    long long size = -1;  // -1: the older manifest without sizes
    std::string sha256;
};

struct Checker {
    std::mutex mutex;
    std::string dir;
    std::atomic<ContentCheck::State> state{ContentCheck::State::Checking};
    std::string problem;
    bool reported = false;
    std::atomic<bool> cancel{false};
    std::thread worker;

    // A std::thread destroyed while still joinable ends the process, so the static Checker joins
    // its worker at exit.
    ~Checker() { stop(); }
    void stop() {
        cancel = true;
        if (worker.joinable()) worker.join();
        // Lowered again only after the join; left raised, it would make the next worker return at
        // once.
        cancel = false;
    }
    void fail(const std::string& what) {
        std::lock_guard lock(mutex);
        // The text is stored before the state, so whoever sees Damaged and then calls problem()
        // finds it filled in.
        if (problem.empty()) problem = what;
        state = ContentCheck::State::Damaged;
    }
};

Checker& checker() {
    static Checker c;
    return c;
}

// Reads 1 MiB at a time and looks at `cancel` between reads, so stop() waits for one read at most.
// A file that can't be opened gives "", which never matches a listed hash and so counts as
// damaged.
std::string hashOf(const std::string& file, const std::atomic<bool>& cancel) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "";
    Sha256 h;
    std::vector<char> buf(1 << 20);
    while (in && !cancel) {
        in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        h.update(buf.data(), static_cast<size_t>(in.gcount()));
    }
    return h.hex();
}

}  // namespace

void ContentCheck::start(const std::string& dir) {
    Checker& c = checker();
    // `c.dir` starts out empty, so without the second test a first call with an empty `dir` would
    // return unchecked.
    if (c.dir == dir && !dir.empty()) return;
    // The worker must be gone before the fields are reset, and assigning to a joinable std::thread
    // would end the process.
    c.stop();
    c.dir = dir;
    c.problem.clear();
    c.reported = false;
    c.state = State::Checking;

    std::ifstream in(dir + "/manifest.txt");
    if (!in) {
        c.fail("there is no " + dir + "/manifest.txt");
        return;
    }
    std::vector<Entry> entries;
    bool complete = false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (line == "# complete") complete = true;
            continue;
        }
        Entry e;
        std::istringstream fields(line);
        std::getline(fields, e.path, '\t');
        std::string size;
        // Size and hash count only together: "a.png<tab>2048<tab>ab12" sets the size to 2048,
        // while "a.png" alone keeps -1 and an empty hash, so just its presence is checked.
        if (std::getline(fields, size, '\t') && std::getline(fields, e.sha256, '\t')) e.size = std::atoll(size.c_str());
        entries.push_back(std::move(e));
    }
    if (!complete) {
        c.fail("the manifest " + dir + "/manifest.txt is incomplete");
        return;
    }
    for (const Entry& e : entries) {
        struct stat st {};
        const std::string file = dir + "/" + e.path;
        if (::stat(file.c_str(), &st) != 0) {
            c.fail(e.path + " is missing");
            return;
        }
        if (e.size >= 0 && st.st_size != e.size) {
            c.fail(e.path + " is " + std::to_string(st.st_size) + " bytes instead of " + std::to_string(e.size));
            return;
        }
    }
    c.worker = std::thread([&c, dir, entries = std::move(entries)] {
        for (const Entry& e : entries) {
            if (c.cancel) return;
            if (e.sha256.empty()) continue;
            const std::string h = hashOf(dir + "/" + e.path, c.cancel);
            // A cancelled hashOf() returns the hash of part of the file, which would otherwise be
            // reported as damage.
            if (c.cancel) return;
            if (h != e.sha256) {
                c.fail(e.path + " is damaged (its SHA-256 differs from the manifest's)");
                return;
            }
        }
        c.state = State::Good;
    });
}

ContentCheck::State ContentCheck::state() { return checker().state; }

std::string ContentCheck::problem() {
    Checker& c = checker();
    std::lock_guard lock(c.mutex);
    return c.problem;
}

std::string ContentCheck::takeNewProblem() {
    Checker& c = checker();
    std::lock_guard lock(c.mutex);
    if (c.problem.empty() || c.reported) return "";
    c.reported = true;
    return c.problem;
}

void ContentCheck::wait() {
    Checker& c = checker();
    if (c.worker.joinable()) c.worker.join();
}
