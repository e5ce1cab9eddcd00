#include "engine/app.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <vector>

#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/gestures.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/random.h"
#include "engine/render_internal.h"
#include "engine/resources.h"
#include "engine/script_driver.h"
#include "engine/time.h"
#include "engine/world.h"

namespace eng {

// ---- command line -------------------------------------------------------

std::string AppOptions::usage() {
    return "usage: lumo [options]\n"
           "  --headless           no window and no sound device; fixed 1/60 s frames\n"
           "  --fullscreen         full screen window\n"
           "  --width N            window or image width in pixels (default 1280)\n"
           "  --height N           window or image height in pixels (default 720)\n"
           "  --script FILE        drive the game from a script of steps\n"
           "  --data-dir DIR       where the save file lives\n"
           "  --content DIR        the generated content folder\n"
           "  --scene NAME         start in this scene\n"
           "  --seed N             seed of the random generator\n"
           "  --mute               no sound device\n"
           "  --frame-stats FILE   write the timings of every frame to FILE\n"
           "  --help               this text\n";
}

bool AppOptions::parse(int argc, char** argv, AppOptions& out, std::string& error) {
    error.clear();
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool hasInline = false;
        if (auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInline = true;
        }
        auto needValue = [&](std::string& dst) {
            if (hasInline) {
                dst = value;
                return true;
            }
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            dst = argv[++i];
            return true;
        };
        auto needInt = [&](auto& dst, long long lo, long long hi) {
            std::string s;
            if (!needValue(s)) return false;
            long long v = 0;
            auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
            if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) {
                error = arg + ": not a valid number: '" + s + "'";
                return false;
            }
            dst = static_cast<std::remove_reference_t<decltype(dst)>>(v);
            return true;
        };
        auto flag = [&](bool& dst) {
            if (hasInline) {
                error = arg + " takes no value";
                return false;
            }
            dst = true;
            return true;
        };
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            return false;  // no error text: the caller prints the usage
        } else if (arg == "--headless") {
            ok = flag(out.headless);
        } else if (arg == "--fullscreen") {
            ok = flag(out.fullscreen);
        } else if (arg == "--mute") {
            bool m = false;
            ok = flag(m);
            out.audio = !m;
        } else if (arg == "--width") {
            ok = needInt(out.width, 16, 16384);
        } else if (arg == "--height") {
            ok = needInt(out.height, 16, 16384);
        } else if (arg == "--script") {
            ok = needValue(out.script);
        } else if (arg == "--data-dir") {
            ok = needValue(out.dataDir);
        } else if (arg == "--content") {
            ok = needValue(out.contentDir);
        } else if (arg == "--frame-stats") {
            ok = needValue(out.frameStats);
        } else if (arg == "--scene") {
            ok = needValue(out.scene);
        } else if (arg == "--seed") {
            long long s = 0;
            ok = needInt(s, 0, INT64_MAX);
            out.seed = static_cast<uint64_t>(s);
            out.hasSeed = ok;
        } else {
            error = "unknown option '" + std::string(argv[i]) + "'";
            ok = false;
        }
        if (!ok) return false;
    }
    return true;
}

// ---- app ----------------------------------------------------------------

namespace {
struct Backend {
    Uint64 lastCounter = 0;
    bool vsync = false;
    bool mouseDown = false;
    std::map<SDL_FingerID, int> fingers;  // SDL finger -> touch id (1, 2, ...)
    std::vector<SDL_GameController*> pads;
    bool padBackWas = false;
};
Backend& backend() {
    static Backend b;
    return b;
}

bool keyFromSdl(SDL_Keycode k, Key& out) {
    switch (k) {
        case SDLK_LEFT: out = Key::Left; return true;
        case SDLK_RIGHT: out = Key::Right; return true;
        case SDLK_UP: out = Key::Up; return true;
        case SDLK_DOWN: out = Key::Down; return true;
        case SDLK_w: out = Key::W; return true;
        case SDLK_a: out = Key::A; return true;
        case SDLK_s: out = Key::S; return true;
        case SDLK_d: out = Key::D; return true;
        case SDLK_SPACE: out = Key::Space; return true;
        case SDLK_LSHIFT: case SDLK_RSHIFT: out = Key::Shift; return true;
        case SDLK_ESCAPE: out = Key::Escape; return true;
        case SDLK_RETURN: case SDLK_KP_ENTER: out = Key::Enter; return true;
        case SDLK_BACKSPACE: out = Key::Backspace; return true;
        case SDLK_AC_BACK: out = Key::Back; return true;
        case SDLK_p: out = Key::P; return true;
        default: return false;
    }
}

void checkManifest(const std::string& dir) {
    std::ifstream in(dir + "/manifest.txt");
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    if (last != "# complete") log("Content in '" + dir + "' is missing or incomplete: build the content target");
}
}  // namespace

App& App::get() {
    static App a;
    return a;
}

bool App::init(const AppOptions& opts, std::string& error) {
    if (initialised_) shutdown();
    // Decoded images are large and short-lived (a full-size picture shrunk to the screen's
    // size, a sound file's samples): such blocks go straight back to the system when freed
    // instead of staying in the allocator's pools, on whichever thread they were made.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    opts_ = opts;
    if (opts.headless) {
        // Set before SDL starts: no display and no sound card are needed.
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // Touches and the mouse are separate inputs: no synthetic mouse events from fingers.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    Uint32 systems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
    if (!opts.headless) systems |= SDL_INIT_GAMECONTROLLER;
    if (SDL_Init(systems) != 0) {
        error = std::string("SDL_Init failed: ") + SDL_GetError();
        return false;
    }
    auto& b = backend();
    if (opts.headless) {
        target_ = SDL_CreateRGBSurfaceWithFormat(0, opts.width, opts.height, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = target_ ? SDL_CreateSoftwareRenderer(target_) : nullptr;
        if (!renderer_) {
            error = std::string("software renderer: ") + SDL_GetError();
            return false;
        }
        detail::setSoftwareTarget(renderer_, target_);
        // Nothing else draws into the screen's image: a frame draws only where it changed.
        detail::keepLastFrame(renderer_, true);
        Screen::setSize(opts.width, opts.height);
    } else {
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (opts.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        window_ = SDL_CreateWindow("Lumo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opts.width, opts.height, flags);
        if (!window_) {
            error = std::string("window: ") + SDL_GetError();
            return false;
        }
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) {
            error = std::string("renderer: ") + SDL_GetError();
            return false;
        }
        SDL_RendererInfo info;
        b.vsync = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
        int w = 0, h = 0;
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        Screen::setSize(w, h);
        // Text input is switched on by the screens that want it.
        SDL_StopTextInput();
    }
    if (!TTF_WasInit()) TTF_Init();
    IMG_Init(IMG_INIT_PNG);
    if (opts.audio) Audio::open();  // no device is fine: everything stays silent

    if (!opts.dataDir.empty()) PlatformServices::setDataDir(opts.dataDir);
    if (!opts.contentDir.empty()) PlatformServices::setContentDir(opts.contentDir);
    Resources::get().setContentDir(PlatformServices::contentDir());
    // Scenes are laid out for a view 15.36 units high: big images are decoded at the size
    // the screen shows them. A window never waits for an image still being decoded; a
    // headless run draws complete frames.
    Resources::get().setScreenPixelsPerUnit(Screen::height() / 15.36f);
    Resources::get().setDrawWaitsForImages(opts.headless);
    checkManifest(PlatformServices::contentDir());
    if (opts.hasSeed) Random::get().seed(opts.seed);
    if (!opts.script.empty() && !ScriptDriver::get().load(opts.script, error)) return false;
    if (!opts.frameStats.empty()) {
        frameStats_ = std::fopen(opts.frameStats.c_str(), "w");
        if (!frameStats_) {
            error = "cannot write the frame timings to '" + opts.frameStats + "'";
            return false;
        }
        std::fputs("# frame scene update_ms physics_ms draw_ms total_ms\n", frameStats_);
        statsFrame_ = 0;
    }
    b.lastCounter = SDL_GetPerformanceCounter();
    initialised_ = true;
    return true;
}

int App::run(const std::string& firstScene) {
    std::string scene = opts_.scene.empty() ? firstScene : opts_.scene;
    if (!World::hasScene(scene)) {
        log("No scene named '" + scene + "'");
        return 2;
    }
    World::get().loadSceneNow(scene);
    backend().lastCounter = SDL_GetPerformanceCounter();
    auto& script = ScriptDriver::get();
    while (!PlatformServices::quitRequested()) {
        frame();
        if (script.active() && script.finished()) break;
        if (exitStatus_ != 0 && opts_.headless) break;
    }
    if (script.failed() && exitStatus_ == 0) exitStatus_ = 1;
    return exitStatus_;
}

namespace {
// The first frame of a scene prepares its drawing until this far into the frame, and the
// scene is drawn at the latest in the frame after this many hidden ones.
constexpr double kPrepareUntilMs = 24.0;
constexpr int kMostHiddenFrames = 3;

double msSince(Uint64 from) {
    return static_cast<double>(SDL_GetPerformanceCounter() - from) * 1000.0 / SDL_GetPerformanceFrequency();
}

// What a settled screen keeps hidden (a dialog not open yet) is made ready in what is left
// of a drawn frame, so the frame it appears in does not make it all at once.
constexpr double kHiddenPrepareUntilMs = 8.0;
void prepareHiddenInSpareTime(SDL_Renderer* renderer, Uint64 frameStart) {
    if (!renderer || msSince(frameStart) >= kHiddenPrepareUntilMs) return;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer, &w, &h);
    detail::prepareHidden(renderer, w, h, [frameStart] { return msSince(frameStart) < kHiddenPrepareUntilMs; });
}
}  // namespace

void App::frame() {
    auto& b = backend();
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    const std::string scene = frameStats_ ? World::get().activeSceneName() : std::string();
    // The first frame of a scene just switched to runs its starts and is not drawn: the
    // screen keeps the picture before it. While preparing its first drawing is not done, a
    // few more frames are not drawn either (the game itself runs on as ever).
    const bool hidden = World::get().firstFrameHidden() || (prepareUnfinished_ && hiddenInARow_ < kMostHiddenFrames);
    double physicsMs = 0, drawMs = 0, idleMs = 0;
    Input::get().beginFrame();
    auto& script = ScriptDriver::get();
    if (!opts_.headless || !script.active()) pumpEvents();
    if (script.active()) script.tick();

    float dt = 1.f / 60.f;
    Uint64 now = SDL_GetPerformanceCounter();
    if (!opts_.headless) {
        double real = static_cast<double>(now - b.lastCounter) / SDL_GetPerformanceFrequency();
        dt = static_cast<float>(std::clamp(real, 0.0, 0.1));
    }
    b.lastCounter = now;
    Time& time = Time::get();
    time.beginFrame(dt);

    World& world = World::get();
    world.runStarts();
    int steps = time.fixedStepsDue();
    const Uint64 physicsStart = SDL_GetPerformanceCounter();
    for (int i = 0; i < steps; ++i) {
        time.setInFixed(true);
        world.runFixedUpdate();
        Physics::get().step(time.fixedDeltaTime());
        time.setInFixed(false);
    }
    physicsMs = msSince(physicsStart);
    world.runUpdate();
    world.runRoutines();
    world.runLateUpdate();
    Resources::get().pump();
    if (hidden) {
        // What the scene shows is asked for now, so it is decoded for its first drawing; as
        // far as the frame has time after the starts, its texts and pictures are made ready
        // too, so the first drawing has less to do. Its draw time stays 0: it is not drawn.
        int w = 0, h = 0;
        if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
        prepareUnfinished_ =
            !detail::prepareDrawing(renderer_, w, h, [frameStart] { return msSince(frameStart) < kPrepareUntilMs; });
        ++hiddenInARow_;
    } else {
        prepareUnfinished_ = false;
        hiddenInARow_ = 0;
    }
    if (!hidden && !opts_.headless && renderer_) {
        const Uint64 drawStart = SDL_GetPerformanceCounter();
        render();
        SDL_RenderPresent(renderer_);
        prepareHiddenInSpareTime(renderer_, frameStart);
        drawMs = msSince(drawStart);
        // Without vsync (or one that does not wait, as on some virtual displays) keep to
        // about 60 frames a second rather than spin.
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / SDL_GetPerformanceFrequency();
        if ((!b.vsync || spent < 0.004) && spent < 1.0 / 60) {
            const Uint64 idleStart = SDL_GetPerformanceCounter();
            SDL_Delay(static_cast<Uint32>((1.0 / 60 - spent) * 1000));
            idleMs = msSince(idleStart);
        }
    } else if (!hidden && frameStats_ && renderer_) {
        // Headless runs draw only for screenshots; with timings asked for, every frame is
        // drawn so the drawing's share shows.
        const Uint64 drawStart = SDL_GetPerformanceCounter();
        render();
        prepareHiddenInSpareTime(renderer_, frameStart);
        drawMs = msSince(drawStart);
    }
    world.endFrame();
    // Screenshots and checks of a script are the tests' work, not the game's.
    const double lookingMs = script.active() || script.finished() ? script.takeLookingMs() : 0.0;
    if (frameStats_) {
        // The pause that keeps a window at 60 frames a second is not work of this frame.
        const double totalMs = std::max(0.0, msSince(frameStart) - idleMs - lookingMs);
        writeFrameStats(scene, std::max(0.0, totalMs - physicsMs - drawMs), physicsMs, drawMs, totalMs);
        if (lookingMs >= 1.0)
            std::fprintf(frameStats_, "# script %llu %.3f (screenshots and checks, not in the frame)\n",
                         static_cast<unsigned long long>(statsFrame_), lookingMs);
    }
    if (opts_.headless) {
        // A window draws the pictures that have arrived and never waits for one; a headless
        // run draws complete frames, so it waits for the decodes asked for in this frame
        // (the next screen's images, as the loading screen shows) here, between frames,
        // where a window would go on drawing. The wait is noted in the frame timings.
        const Uint64 waitStart = SDL_GetPerformanceCounter();
        const size_t images = Resources::get().finishImageDecodes();
        if (frameStats_ && images > 0) {
            std::fprintf(frameStats_, "# wait %llu %.3f (%zu images decoded on workers after this frame)\n",
                         static_cast<unsigned long long>(statsFrame_), msSince(waitStart), images);
            std::fflush(frameStats_);
        }
    }
}

void App::writeFrameStats(const std::string& scene, double updateMs, double physicsMs, double drawMs, double totalMs) {
    std::fprintf(frameStats_, "%llu %s %.3f %.3f %.3f %.3f\n", static_cast<unsigned long long>(++statsFrame_),
                 scene.empty() ? "-" : scene.c_str(), updateMs, physicsMs, drawMs, totalMs);
    // Flushed every line, so a stall or a crash still leaves its frame in the file.
    std::fflush(frameStats_);
}

void App::render() {
    if (!renderer_) return;
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) return;
    if (w != Screen::width() || h != Screen::height()) Screen::setSize(w, h);
    renderWorld(renderer_, w, h);
    SDL_RenderFlush(renderer_);
}

bool App::screenshot(const std::string& file) {
    if (!renderer_) return false;
    Resources::get().finishDecodes();
    render();
    if (target_) return IMG_SavePNG(target_, file.c_str()) == 0;
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0 &&
              IMG_SavePNG(s, file.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

void App::pumpEvents() {
    auto& b = backend();
    auto& in = Input::get();
    auto& touches = TouchRouter::get();
    int outW = Screen::width(), outH = Screen::height();
    int winW = outW, winH = outH;
    if (window_) SDL_GetWindowSize(window_, &winW, &winH);
    // Window coordinates (top-left origin) -> screen pixels (bottom-left origin).
    auto toScreen = [&](int x, int y) {
        float sx = winW > 0 ? static_cast<float>(outW) / winW : 1.f;
        float sy = winH > 0 ? static_cast<float>(outH) / winH : 1.f;
        return Vec2{x * sx, outH - y * sy};
    };
    bool padBackEdge = false;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT: PlatformServices::quit(); break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && renderer_) {
                    int w = 0, h = 0;
                    SDL_GetRendererOutputSize(renderer_, &w, &h);
                    Screen::setSize(w, h);
                    outW = w;
                    outH = h;
                    if (window_) SDL_GetWindowSize(window_, &winW, &winH);
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                b.mouseDown = true;
                touches.touchDown(0, toScreen(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID || !b.mouseDown) break;
                touches.touchMove(0, toScreen(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !b.mouseDown) break;
                b.mouseDown = false;
                touches.touchUp(0, toScreen(e.button.x, e.button.y));
                break;
            case SDL_FINGERDOWN: case SDL_FINGERMOTION: case SDL_FINGERUP: {
                // Finger positions are 0..1 of the window, top-left origin.
                Vec2 p{e.tfinger.x * outW, outH - e.tfinger.y * outH};
                if (e.type == SDL_FINGERDOWN) {
                    int id = 1;
                    while (std::any_of(b.fingers.begin(), b.fingers.end(), [&](auto& f) { return f.second == id; })) ++id;
                    b.fingers[e.tfinger.fingerId] = id;
                    touches.touchDown(id, p);
                    break;
                }
                auto it = b.fingers.find(e.tfinger.fingerId);
                if (it == b.fingers.end()) break;
                if (e.type == SDL_FINGERMOTION) {
                    touches.touchMove(it->second, p);
                } else {
                    touches.touchUp(it->second, p);
                    b.fingers.erase(it);
                }
                break;
            }
            case SDL_KEYDOWN: case SDL_KEYUP: {
                Key k;
                if (keyFromSdl(e.key.keysym.sym, k)) in.setKey(k, e.type == SDL_KEYDOWN);
                break;
            }
            case SDL_TEXTINPUT:
                if (in.textInputActive()) in.addText(e.text.text);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                if (SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which)) b.pads.push_back(c);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                for (auto it = b.pads.begin(); it != b.pads.end(); ++it) {
                    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == e.cdevice.which) {
                        SDL_GameControllerClose(*it);
                        b.pads.erase(it);
                        break;
                    }
                }
                break;
            case SDL_CONTROLLERBUTTONDOWN:
                if (e.cbutton.button == SDL_CONTROLLER_BUTTON_B || e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)
                    padBackEdge = true;
                break;
            default: break;
        }
    }
    // The first pad: left stick or d-pad is the stick; A jumps; X or the right shoulder boosts.
    Vec2 axes;
    bool jump = false, boost = false;
    if (!b.pads.empty()) {
        SDL_GameController* c = b.pads.front();
        auto axis = [&](SDL_GameControllerAxis a) {
            float v = SDL_GameControllerGetAxis(c, a) / 32767.f;
            return std::fabs(v) < 0.2f ? 0.f : clampf(v, -1.f, 1.f);
        };
        axes = {axis(SDL_CONTROLLER_AXIS_LEFTX), -axis(SDL_CONTROLLER_AXIS_LEFTY)};
        auto btn = [&](SDL_GameControllerButton x) { return SDL_GameControllerGetButton(c, x) != 0; };
        if (btn(SDL_CONTROLLER_BUTTON_DPAD_LEFT)) axes.x = -1;
        if (btn(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) axes.x = 1;
        if (btn(SDL_CONTROLLER_BUTTON_DPAD_UP)) axes.y = 1;
        if (btn(SDL_CONTROLLER_BUTTON_DPAD_DOWN)) axes.y = -1;
        jump = btn(SDL_CONTROLLER_BUTTON_A);
        boost = btn(SDL_CONTROLLER_BUTTON_X) || btn(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    }
    in.setPadAxes(axes);
    in.setPadButtons(jump, boost, padBackEdge);
}

void App::shutdown() {
    auto& b = backend();
    if (frameStats_) {
        std::fclose(frameStats_);
        frameStats_ = nullptr;
    }
    for (auto* c : b.pads) SDL_GameControllerClose(c);
    b.pads.clear();
    b.fingers.clear();
    Audio::close();
    if (renderer_) {
        // SDL frees a renderer's textures with it; forget ours first.
        Texture::releaseTexturesOf(renderer_);
        detail::releaseRendererCaches(renderer_);
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (target_) {
        SDL_FreeSurface(target_);
        target_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    Resources::get().clear();
    if (TTF_WasInit()) TTF_Quit();
    IMG_Quit();
    if (initialised_) SDL_Quit();
    initialised_ = false;
}

Vec2 App::worldToScreen(Vec2 world) const {
    if (Camera* c = Camera::main()) return c->worldToScreen(Vec3(world, 0)).xy();
    // No camera: the reference orthographic view centred on the origin.
    float ppu = Screen::height() * 0.5f / 7.68f;
    return {Screen::width() * 0.5f + world.x * ppu, Screen::height() * 0.5f + world.y * ppu};
}

Vec2 App::screenToWorld(Vec2 screen) const {
    if (Camera* c = Camera::main()) return c->screenToWorld(Vec3(screen, 0)).xy();
    float upp = 7.68f / (Screen::height() * 0.5f);
    return {(screen.x - Screen::width() * 0.5f) * upp, (screen.y - Screen::height() * 0.5f) * upp};
}

}  // namespace eng
