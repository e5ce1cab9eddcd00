#pragma once
#include <functional>
#include <string>
#include <vector>

namespace eng {

// Drives the game from a plain text script, one step a line ('#' starts a comment):
//   wait SECONDS | frames N | tap X Y | tap-object NAME [N] | drag X1 Y1 X2 Y2 SECONDS |
//   drag-object NAME DX DY SECONDS | key NAME | key-down NAME | key-up NAME |
//   touch-down ID X Y | touch-move ID X Y | touch-up ID | text UTF8 | clipboard TEXT |
//   screenshot FILE.png | expect-scene NAME | expect-object NAME active|inactive |
//   expect-text NAME TEXT | dump-save FILE.json | dump-objects FILE | log TEXT | quit |
//   repeat N (the steps from the script's start played N more times)
// Coordinates are world units of the main camera. Every step prints one line; the first
// failed expectation or unknown step ends the run with exit status 1, naming the step.
class ScriptDriver {
public:
    using Command = std::function<bool(const std::vector<std::string>& args, std::string& error)>;
    static ScriptDriver& get();
    // The game adds its own steps (dump-save).
    static void registerCommand(const std::string& name, Command c);

    bool load(const std::string& file, std::string& error);
    bool loadText(const std::string& text, std::string& error);
    bool active() const;
    // Called once per frame by the app before the frame's events are used.
    void tick();
    bool finished() const;
    bool failed() const;
    // Milliseconds spent since the last call in steps that only look at the game (a
    // screenshot, an expectation, a dump): the tests' work, not the game's.
    double takeLookingMs();
};

}  // namespace eng
