#pragma once
// Is the generated content whole? The manifest beside it lists every file with its size and
// SHA-256. The sizes are compared at once (a file cut short is found before the first
// screen); the hashes on a worker thread, so the start is not held up. What is found
// missing or damaged shows the missing-content panel, which names the repair.
#include <string>

class ContentCheck {
public:
    enum class State { Checking, Good, Damaged };

    // Checks the content folder `dir` (once per folder and process): the sizes now, then the
    // hashes in the background. A manifest of the older form (names only) is checked for
    // the files being there.
    static void start(const std::string& dir);
    static State state();
    // What was found: the first file missing, cut short or damaged ("" while nothing).
    static std::string problem();
    // The problem once, for the main thread to log; "" when there is nothing new.
    static std::string takeNewProblem();
    // Waits for the hashes (tests).
    static void wait();
};
