/*
 * Answers the engine's questions about its Linux host: folders, language, quitting, browser,
 * clipboard and screen size. What is set or remembered sits in one State behind st(), with no lock
 * around it. Each folder is worked out when first found empty and then kept, so later changes to
 * the environment go unnoticed.
 */
#include "engine/platform_services.h"

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/log.h"

namespace fs = std::filesystem;

namespace eng {
namespace {
struct State {
    std::string dataDir;
    std::string contentDir;
    bool quit = false;
    std::string lastUrl;
    std::string clipboard;
    int width = 1280, height = 720;
};
State& st() {
    static State s;
    return s;
}
std::string exeDir() {
    std::error_code ec;
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : p.parent_path().string();
}
}  // namespace

// Only the path is kept: the folder is created again on each call, which also covers one given by
// setDataDir. A failure is dropped with ec, so the folder may not exist.
std::string PlatformServices::dataDir() {
    auto& s = st();
    if (s.dataDir.empty()) {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        if (xdg && *xdg)
            s.dataDir = std::string(xdg) + "/lumo";
        else
            s.dataDir = std::string(home && *home ? home : ".") + "/.local/share/lumo";
    }
    std::error_code ec;
    fs::create_directories(s.dataDir, ec);
    return s.dataDir;
}

void PlatformServices::setDataDir(const std::string& dir) { st().dataDir = dir; }

std::string PlatformServices::contentDir() {
    auto& s = st();
    if (s.contentDir.empty()) {
        if (const char* env = std::getenv("LUMO_CONTENT_DIR"); env && *env)
            s.contentDir = env;
        else
            s.contentDir = exeDir() + "/content";
    }
    return s.contentDir;
}

void PlatformServices::setContentDir(const std::string& dir) { st().contentDir = dir; }

// The first variable naming a real locale decides: LC_ALL=C with LANG=de_DE.UTF-8 skips to LANG
// and gives de.
std::string PlatformServices::systemLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v && std::string(v) != "C" && std::string(v) != "POSIX") {
            std::string s(v);
            if (s.size() >= 2) return {static_cast<char>(std::tolower(s[0])), static_cast<char>(std::tolower(s[1]))};
        }
    }
    return "en";
}

void PlatformServices::quit() { st().quit = true; }
bool PlatformServices::quitRequested() { return st().quit; }
void PlatformServices::clearQuit() { st().quit = false; }

bool PlatformServices::isOpenableURL(const std::string& url) {
    auto starts = [&](const char* p) { return url.rfind(p, 0) == 0; };
    if (!(starts("http://") || starts("https://"))) return false;
    // The cast lets UTF-8 bytes from 0x80 up pass; as signed chars they would be negative and
    // refused.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x21 || c == 0x7f) return false;  // no spaces or controls
    return url.size() > 8;
}

bool PlatformServices::openURL(const std::string& url) {
    if (!isOpenableURL(url)) {
        log("openURL refused: not an http(s) address");
        return false;
    }
    // Noted before the fork, so lastOpenedURL() reports the address even when no browser starts.
    st().lastUrl = url;
    if (std::getenv("LUMO_NO_BROWSER")) return true;
    // Started directly (no shell), so the address cannot become a command.
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Detach: a grandchild runs the browser so we never leave a zombie behind.
        if (fork() == 0) {
            execlp("xdg-open", "xdg-open", url.c_str(), static_cast<char*>(nullptr));
            // Reached only when execlp fails. _exit skips the exit handlers and stdio buffers
            // copied from the game, which must not run twice.
            _exit(127);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Says only that the first fork worked, not that xdg-open was found.
    return true;
}

const std::string& PlatformServices::lastOpenedURL() { return st().lastUrl; }

std::string PlatformServices::clipboardText() {
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
        // SDL hands over this buffer, so it is copied and freed here.
        char* t = SDL_GetClipboardText();
        std::string s = t ? t : "";
        SDL_free(t);
        if (!s.empty()) return s;
    }
    return st().clipboard;
}

void PlatformServices::setClipboardText(const std::string& t) {
    st().clipboard = t;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(t.c_str());
}

int Screen::width() { return st().width; }
int Screen::height() { return st().height; }
void Screen::setSize(int w, int h) {
    st().width = w;
    st().height = h;
}

}  // namespace eng
