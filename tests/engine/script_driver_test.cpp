// The scripted input driver running inside the headless app: touches, keys, text,
// expectations, files, and the end of a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/camera.h"
#include "engine/gestures.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/script_driver.h"
#include "engine/world.h"
#include "support/game_harness.h"

using namespace eng;
namespace fs = std::filesystem;

namespace {

// Scripts can address this by its class name as well as by object name. awake() uses the object's
// TapGesture without a null check, so the gesture has to be on the object by then; buildScene adds
// it first.
struct TapCounter : Component {
    int taps = 0;
    void awake() override {
        getComponent<TapGesture>()->onCompleted([this](Gesture&) { ++taps; });
    }
};

struct PanFollower : Component {
    void awake() override {
        // Shared by the started and changed callbacks, so the movement reported with the start of
        // the pan counts too. Deltas add up on the local position: a drag of 2 units takes Strip
        // from x = 0 to about x = 2.
        auto follow = [this](Gesture& g) { transform().setLocalPosition(transform().localPosition() + g.deltaLocal()); };
        getComponent<PanGesture>()->onStarted(follow);
        getComponent<PanGesture>()->onChanged(follow);
    }
};

// What the keyboard and text input showed during the frames.
struct InputProbe : Component {
    // Latched, because the script releases the key again before the test gets to look.
    bool sawSpace = false;
    // Text is gathered frame by frame, so input spread over several frames still ends up as one
    // string.
    std::string typed;
    void update() override {
        sawSpace = sawSpace || Input::get().keyDown(Key::Space);
        typed += Input::get().text();
    }
};

// Gives the object a 1 x 1 collider, which a script step needs in order to touch it; the gesture
// is left to the caller.
GameObject* touchable(World& w, const std::string& name, Vec2 pos) {
    GameObject* o = w.create(name);
    o->transform().setLocalPosition(Vec3(pos, 0));
    o->addComponent<SpriteRenderer>()->setSortingLayer("Interactive");
    o->addComponent<BoxCollider2D>()->setSize({1, 1});
    return o;
}

// Names, order and positions are what the scripts rely on. Btn comes before Btn2, so "TapCounter
// 2" means Btn2, and "tap 4 2" hits Btn2 by its position. A third active TapCounter would break
// the case that expects number 3 to be missing. Bare has neither collider nor text, and Hidden is
// inactive, for the steps that must fail on them.
void buildScene(World& w) {
    GameObject* cam = w.create("Main Camera");
    cam->setTag("MainCamera");
    cam->addComponent<Camera>();
    GameObject* btn = touchable(w, "Btn", {-4, 2});
    btn->addComponent<TapGesture>();
    btn->addComponent<TapCounter>();
    GameObject* btn2 = touchable(w, "Btn2", {4, 2});
    btn2->addComponent<TapGesture>();
    btn2->addComponent<TapCounter>();
    GameObject* strip = touchable(w, "Strip", {0, -3});
    strip->addComponent<PanGesture>();
    strip->addComponent<PanFollower>();
    w.create("Label")->addComponent<TextRenderer>()->setText("hallo welt");
    w.create("Bare");
    w.create("Hidden")->setActive(false);
    w.create("Probe")->addComponent<InputProbe>();
}

// Initialised at namespace scope, so the scene name is known before a SetUp loads it.
const bool registered = [] {
    World::registerScene("ScriptTestScene", buildScene);
    return true;
}();

class ScriptDriverTest : public ::testing::Test {
protected:
    // Holds whatever was logged, from the engine as well as the driver; scriptLines() picks out
    // the driver's report.
    std::vector<std::string> lines;
    std::string dir;

    // The app, world and driver are shared between tests, so state left by an earlier one is reset
    // here. The log sink goes in before the scene is loaded, and the scene is loaded at once so
    // that its objects exist when run() plays the first frame.
    void SetUp() override {
        (void)registered;
        harness::reset();
        // Screenshots need the headless renderer, which an earlier test may have shut.
        if (!App::get().renderer()) {
            AppOptions o;
            o.headless = true;
            o.audio = false;
            o.contentDir = LUMO_CONTENT_DIR;
            o.dataDir = harness::tempDir("data");
            std::string err;
            ASSERT_TRUE(App::get().init(o, err)) << err;
        }
        dir = harness::tempDir("script");
        // A failed script leaves status 1 behind, which would otherwise be read as this test's
        // result.
        App::get().setExitStatus(0);
        setLogSink([this](const std::string& l) { lines.push_back(l); });
        World::get().loadSceneNow("ScriptTestScene");
    }
    // The sink captures this fixture, so it must be gone before the fixture is destroyed. The quit
    // request is cleared because a script asks for quit when it ends, whether it passed or failed.
    void TearDown() override {
        setLogSink(nullptr);
        App::get().setExitStatus(0);
        PlatformServices::clearQuit();
    }
    // Loads the script and runs app frames until it has ended. Returns the frames run.
    int run(const std::string& script) {
        std::string err;
        EXPECT_TRUE(ScriptDriver::get().loadText(script, err)) << err;
        int n = 0;
        // The cap of 2000 frames, about 33 seconds at 1/60 s each, turns a script that never ends
        // into a failed expectation instead of a hang.
        while (!ScriptDriver::get().finished() && n < 2000) {
            App::get().frame();
            ++n;
        }
        EXPECT_TRUE(ScriptDriver::get().finished());
        return n;
    }
    GameObject* obj(const char* name) { return World::get().find(name); }
    // The object must exist and carry a TapCounter; neither is checked.
    int taps(const char* name) { return obj(name)->getComponent<TapCounter>()->taps; }
    std::vector<std::string> scriptLines() const {
        std::vector<std::string> out;
        for (auto& l : lines)
            if (l.rfind("[script]", 0) == 0) out.push_back(l);
        return out;
    }
};

}  // namespace

TEST_F(ScriptDriverTest, RunsEveryKindOfStepAndQuitsWithStatusZero) {
    std::vector<std::string> customArgs;
    std::vector<uint64_t> marks;
    // Returning true reports the step as passed. The arguments arrive without the command name and
    // with quotes resolved, so a "b c" gives two entries.
    ScriptDriver::registerCommand("custom-step", [&](const std::vector<std::string>& a, std::string&) {
        customArgs = a;
        return true;
    });
    ScriptDriver::registerCommand("mark", [&](const std::vector<std::string>&, std::string&) {
        marks.push_back(World::get().frameCount());
        return true;
    });
    // The test does not create the "shots" folder itself, so finding the screenshot later also
    // shows that its folder was made.
    std::string shot = dir + "/shots/demo.png", dump = dir + "/objects.txt";
    const std::string script =
        "# a scripted visit\n"
        "\n"
        "tap-object Btn   # by name\n"
        "tap-object TapCounter 2\n"
        "drag-object Strip 2 0 0.25\n"
        "tap 4 2\n"
        "expect-text Label welt\n"
        "expect-object Btn active\n"
        "expect-object Hidden inactive\n"
        "expect-scene ScriptTestScene\n"
        "key space\n"
        "text Grüße\n"
        "clipboard Hallo  Welt\n"
        "custom-step a \"b c\"\n"
        "mark\n"
        "wait 0.5\n"
        "mark\n"
        "frames 3\n"
        "mark\n"
        "screenshot " + shot + "\n"
        "dump-objects " + dump + "\n"
        "log all done\n";
    run(script);

    std::string all;
    for (auto& l : lines) all += l + "\n";
    ASSERT_FALSE(ScriptDriver::get().failed()) << all;
    EXPECT_FALSE(ScriptDriver::get().active()) << "the run is over";
    EXPECT_EQ(App::get().exitStatus(), 0);
    EXPECT_TRUE(PlatformServices::quitRequested()) << "the app quits at the end of the script";
    EXPECT_EQ(taps("Btn"), 1);
    EXPECT_EQ(taps("Btn2"), 2) << "once as the second TapCounter, once at its world point";
    EXPECT_NEAR(obj("Strip")->transform().position().x, 2, 0.01f);
    EXPECT_TRUE(obj("Probe")->getComponent<InputProbe>()->sawSpace);
    EXPECT_EQ(obj("Probe")->getComponent<InputProbe>()->typed, "Grüße");
    EXPECT_FALSE(Input::get().key(Key::Space)) << "released again";
    EXPECT_EQ(PlatformServices::clipboardText(), "Hallo  Welt");
    EXPECT_EQ(customArgs, (std::vector<std::string>{"a", "b c"}));
    ASSERT_EQ(marks.size(), 3u);
    EXPECT_EQ(marks[1] - marks[0], 30u) << "half a second of 1/60 s frames";
    EXPECT_EQ(marks[2] - marks[1], 3u);
    EXPECT_TRUE(fs::exists(shot));
    std::ifstream in(dump);
    std::stringstream ss;
    ss << in.rdbuf();
    // Fields are separated by tabs. Label was never moved, hence the zero position.
    EXPECT_NE(ss.str().find("Label\ttag=Untagged\tcomponents=TextRenderer\tposition=(0, 0, 0)\ttext=\"hallo welt\""),
              std::string::npos)
        << ss.str();
    EXPECT_NE(ss.str().find("Strip\t"), std::string::npos);
    EXPECT_EQ(ss.str().find("Hidden"), std::string::npos) << "active objects only";

    auto report = scriptLines();
    ASSERT_EQ(report.size(), 20u) << "one line per step";
    // rfind with position 0 can match at the start only, so this is a prefix test; whatever
    // follows the step's name is left open.
    EXPECT_EQ(report[0].rfind("[script] line 3: tap-object Btn", 0), 0u) << report[0];
    for (auto& l : report) EXPECT_EQ(l.substr(l.size() - 3), " ok") << l;
    EXPECT_EQ(report.back(), "[script] line 22: log all done ok");
}

TEST_F(ScriptDriverTest, TheFirstFailingStepEndsTheRunWithStatusOne) {
    run("expect-text Label welt\n"
        "expect-text Label tschüss\n"
        "tap-object Btn\n");
    EXPECT_TRUE(ScriptDriver::get().failed());
    EXPECT_EQ(App::get().exitStatus(), 1);
    EXPECT_TRUE(PlatformServices::quitRequested());
    EXPECT_EQ(taps("Btn"), 0) << "nothing runs after the failure";
    auto report = scriptLines();
    // The passing step and the failing one; the tap after them is not even reported.
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[1], "[script] line 2: expect-text Label tschüss FAILED: 'Label' shows \"hallo welt\", not \"tschüss\"");
}

TEST_F(ScriptDriverTest, BadStepsFailNamingTheProblem) {
    // Each pair is a step and a fragment its error must contain. The steps cover unknown commands,
    // missing or inactive targets, expectations that don't hold, unreadable values and too few
    // arguments.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"frobnicate 3", "unknown step 'frobnicate'"},
        {"tap-object Bare", "'Bare' has no collider"},
        {"tap-object Nobody", "no active object named or of class 'Nobody'"},
        {"tap-object TapCounter 3", "no active object number 3"},
        {"tap-object Hidden", "no active object"},
        {"expect-scene Elsewhere", "the scene is 'ScriptTestScene'"},
        {"expect-object Hidden active", "'Hidden' is inactive"},
        {"expect-object Btn inactive", "'Btn' is active"},
        {"expect-object Ghost active", "there is no object 'Ghost'"},
        {"expect-text Bare hallo", "'Bare' shows no text"},
        {"wait soon", "not a duration"},
        {"key hyperspace", "unknown key 'hyperspace'"},
        {"tap 1", "usage: tap X Y"},
        {"drag 0 0 1 1", "usage: drag X1 Y1 X2 Y2 SECONDS"},
        {"repeat often", "usage: repeat N"},
    };
    for (auto& [step, why] : cases) {
        SCOPED_TRACE(step);
        lines.clear();
        // Status and quit request are cleared for each case, so that a 1 comes from this step and
        // not from the one before.
        App::get().setExitStatus(0);
        PlatformServices::clearQuit();
        run("log first\n" + step + "\n");
        EXPECT_TRUE(ScriptDriver::get().failed());
        EXPECT_EQ(App::get().exitStatus(), 1);
        auto report = scriptLines();
        ASSERT_EQ(report.size(), 2u);
        EXPECT_EQ(report[1].rfind("[script] line 2: " + step + " FAILED: ", 0), 0u) << report[1];
        EXPECT_NE(report[1].find(why), std::string::npos) << report[1];
    }
    // A registered step that reports an error fails the same way.
    ScriptDriver::registerCommand("grumble", [](const std::vector<std::string>&, std::string& e) {
        // The text set here is what the report shows after "FAILED: ".
        e = "not today";
        return false;
    });
    lines.clear();
    run("grumble\n");
    EXPECT_EQ(scriptLines().back(), "[script] line 1: grumble FAILED: not today");
}

// A long run plays one block again and again: "repeat N" starts the script over N more times,
// and what follows it runs once at the end.
TEST_F(ScriptDriverTest, RepeatPlaysTheScriptFromItsStartAgain) {
    std::vector<uint64_t> marks;
    // Registered again under the same name, so that the marks go to this test's own vector. The
    // handler refers to a local, so it may run only while this test does.
    ScriptDriver::registerCommand("mark", [&](const std::vector<std::string>&, std::string&) {
        marks.push_back(World::get().frameCount());
        return true;
    });
    // The block runs once and then twice more, giving 3 taps and 3 marks. The repeat step is
    // reported on each pass, including the last, when it lets the script go on: 3 x 4 + 1 = 13
    // lines.
    run("tap-object Btn\n"
        "frames 2\n"
        "mark\n"
        "repeat 2\n"
        "log after\n");
    ASSERT_FALSE(ScriptDriver::get().failed());
    EXPECT_EQ(taps("Btn"), 3);
    ASSERT_EQ(marks.size(), 3u);
    // A lower bound, since the tap between two marks may take frames on top of the two waited for.
    EXPECT_GE(marks[2] - marks[1], 2u);
    const auto report = scriptLines();
    ASSERT_EQ(report.size(), 13u) << "three blocks of four steps, then the last";
    // Index 4 is the first report of the second pass; line numbers start again at 1 with it.
    EXPECT_EQ(report[4].rfind("[script] line 1: tap-object Btn", 0), 0u) << report[4];
    EXPECT_EQ(report.back(), "[script] line 5: log after ok");

    lines.clear();
    run("repeat 0\nlog once\n");
    // One line for the repeat step itself and one for the log.
    EXPECT_EQ(scriptLines().size(), 2u) << "repeat 0 plays nothing again";
}
