#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace eng {

class Component;

// What a suspended routine waits for. The world's scheduler checks it once per frame
// (after every component's update) and resumes the routine when it is satisfied.
struct RoutineWait {
    enum class Kind { None, Frames, Seconds, RealSeconds, Until, Child } kind = Kind::None;
    int frames = 0;              // Frames: frames still to skip
    double seconds = 0;          // Seconds/RealSeconds: time still to wait
    std::function<bool()> until; // Until: resume once it returns true
    std::coroutine_handle<> child;  // Child: a nested routine being awaited
    // Stamped by the scheduler when the wait begins.
    bool stamped = false;
    uint64_t startFrame = 0;
    double startTime = 0;
};

// A routine: a C++20 coroutine owned by a component.
//   eng::Routine Blink() { co_await eng::waitSeconds(0.3f); sprite->setEnabled(false); }
//   startRoutine(Blink());
// It runs synchronously up to its first co_await when started, then resumes on the main
// thread. It ends when its object becomes inactive or is destroyed, or by stopRoutine().
// A routine may co_await another routine; the caller resumes once the callee has finished.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::coroutine_handle<> parent;  // routine awaiting this one, if nested
        bool finished = false;
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            finished = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }
    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a routine runs it as a nested step of the awaiting routine.
    bool await_ready() const noexcept { return !h_; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> caller) noexcept {
        h_.promise().parent = caller;
        caller.promise().wait = RoutineWait{RoutineWait::Kind::Child, 0, 0, {}, h_, false, 0, 0};
        // The scheduler owns the nested frame from now on.
        h_ = nullptr;
    }
    void await_resume() const noexcept {}

private:
    Handle h_;
};

// Awaitables for routines.
struct WaitSeconds {
    double seconds;
    bool realtime = false;  // true: ignores the time scale
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
        h.promise().wait = RoutineWait{realtime ? RoutineWait::Kind::RealSeconds : RoutineWait::Kind::Seconds,
                                       0, seconds, {}, {}, false, 0, 0};
    }
    void await_resume() const noexcept {}
};
struct WaitFrames {
    int frames;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
        h.promise().wait = RoutineWait{RoutineWait::Kind::Frames, frames, 0, {}, {}, false, 0, 0};
    }
    void await_resume() const noexcept {}
};
struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const { return pred(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
        h.promise().wait = RoutineWait{RoutineWait::Kind::Until, 0, 0, pred, {}, false, 0, 0};
    }
    void await_resume() const noexcept {}
};

// co_await waitSeconds(0.5f): resumes in the first frame at which 0.5 s of game time have passed.
inline WaitSeconds waitSeconds(double s) { return WaitSeconds{s, false}; }
inline WaitSeconds waitRealSeconds(double s) { return WaitSeconds{s, true}; }
// co_await waitFrames(1): resumes in the next frame (n frames later).
inline WaitFrames waitFrames(int n) { return WaitFrames{n}; }
// co_await waitUntil([&]{ return done; }): resumes in the first frame where it holds (checked each frame).
inline WaitUntil waitUntil(std::function<bool()> pred) { return WaitUntil{std::move(pred)}; }

// A started routine, for stopRoutine(). Default-constructed = none.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace eng
