#pragma once
#include <string>

namespace eng {

// What the game asks of the machine it runs on.
class PlatformServices {
public:
    // The persistent data directory: --data-dir, else $XDG_DATA_HOME/lumo, else
    // ~/.local/share/lumo. Created on first use.
    static std::string dataDir();
    static void setDataDir(const std::string& dir);
    // Where the generated content lives (next to the binary: <exe dir>/content, or --content).
    static std::string contentDir();
    static void setContentDir(const std::string& dir);
    // Two-letter lower-case language of the system ("de", "en"), from LANG/LC_ALL.
    static std::string systemLanguage();
    // Ends the main loop after the current frame.
    static void quit();
    static bool quitRequested();
    static void clearQuit();
    // Opens an http: or https: address in the system browser (xdg-open, started without a
    // shell). Anything else is refused. Returns whether it was started.
    static bool openURL(const std::string& url);
    static bool isOpenableURL(const std::string& url);
    // The last address openURL was asked to open (for tests and the script driver).
    static const std::string& lastOpenedURL();
    // The system clipboard's text (SDL); headless runs keep an in-process clipboard.
    static std::string clipboardText();
    static void setClipboardText(const std::string& t);
};

// The drawable size in pixels.
class Screen {
public:
    static int width();
    static int height();
    static float aspect() { return height() > 0 ? static_cast<float>(width()) / height() : 16.f / 9.f; }
    static void setSize(int w, int h);  // the app, on resize
};

}  // namespace eng
