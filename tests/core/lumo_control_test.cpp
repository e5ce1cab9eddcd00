// The game controller: first start, loading, damaged saves and the fallback, the one
// controller across scenes, and the questions the screens ask it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <fstream>

#include "core/lumo_control.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/platform_services.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "horse/horse_accessory_attribute_table.h"
#include "platform/save_file.h"
#include "platform/save_json.h"
#include "support/game_harness.h"
#include "tests/platform/save_test_util.h"

using namespace eng;
using namespace savetest;
namespace fs = std::filesystem;

namespace {

// Each test gets a data folder of its own, named after the process and the test, so parallel runs
// do not meet. World and controller are process-wide and are reset on both sides of a test; log
// lines are gathered for logged().
class LumoControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        World::reset();
        LumoControl::resetForTests();
        dataDir = fs::temp_directory_path() / ("lumo-control-test-" + std::to_string(::getpid())) /
                  ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        // Must come before any controller is created: the save path is built from this folder, and
        // the controller loads or creates its save as it wakes up.
        PlatformServices::setDataDir(dataDir.string());
        setLogSink([this](const std::string& line) { logLines.push_back(line); });
    }
    void TearDown() override {
        // The sink holds this fixture's pointer, so it has to go before the fixture does.
        setLogSink(nullptr);
        World::reset();
        LumoControl::resetForTests();
        fs::remove_all(dataDir);
    }

    // A controller object as a scene creates it (fields set before it wakes up).
    LumoControl* createController(bool fakeLoadError = false) {
        World& w = World::get();
        // The batch holds back the wake-up until it goes out of scope at the return. fakeLoadError
        // is therefore set before the save is read, and the caller gets a controller that has
        // already loaded.
        World::Batch batch(w);
        auto* c = w.create("LumoControl")->addComponent<LumoControl>();
        c->fakeLoadError = fakeLoadError;
        return c;
    }
    // Call this before createController(), which reads the file once while waking up; a file put
    // there later would not be noticed.
    void putSaveFile(const std::string& fixture) {
        fs::create_directories(dataDir / "saveData");
        fs::copy_file(fixturePath(fixture), LumoControl::saveFilePath(), fs::copy_options::overwrite_existing);
    }
    // Looks for a part of a line among all lines since the last clear, so a loop over several
    // cases has to empty logLines for each.
    bool logged(const std::string& text) const {
        for (const auto& l : logLines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }

    fs::path dataDir;
    std::vector<std::string> logLines;
};

}  // namespace

TEST_F(LumoControlTest, AFirstStartCreatesAndWritesANewSave) {
    EXPECT_FALSE(LumoControl::Initialized());
    LumoControl* c = createController();
    EXPECT_EQ(LumoControl::control, c);
    EXPECT_TRUE(LumoControl::Initialized());
    EXPECT_FALSE(LumoControl::LoadError());
    EXPECT_EQ(LumoControl::saveFilePath(), dataDir.string() + "/saveData/save.dat");
    EXPECT_TRUE(c->gameObject()->persistent());
    EXPECT_EQ(HorseAccessoryAttributeTable::table.size(), 60u) << "the accessory table is filled";
    EXPECT_TRUE(c->playerState.paused);

    // Reading the file back proves that the new save went to disk and parses, not merely that the
    // live one has these values.
    const SaveFileReadResult r = ReadSaveFile(LumoControl::saveFilePath());
    ASSERT_EQ(r.status, SaveFileReadResult::Status::Loaded) << r.error;
    EXPECT_EQ(r.data->tutorialState, 0);
    EXPECT_TRUE(r.data->speechActive);
    EXPECT_TRUE(r.data->horses.empty());
    EXPECT_TRUE(r.data->audiobookChapters[0]->unlocked);
    EXPECT_FALSE(r.data->audiobookChapters[1]->unlocked);
    EXPECT_EQ(r.data->audiobookBadgeInfos.size(), 16u);
    EXPECT_GT(r.data->lastSave, 0) << "the write stamps the time";
}

TEST_F(LumoControlTest, LoadsAnExistingSave) {
    putSaveFile("three-horses.dat");
    LumoControl* c = createController();
    ASSERT_TRUE(c->saveData);
    // The whole save is compared as JSON text, so a value lost or changed in loading shows up
    // without a check for each field.
    EXPECT_EQ(SaveDataToJson(*c->saveData), readText(fixturePath("three-horses.json")));
    EXPECT_EQ(readBytes(LumoControl::saveFilePath()), readBytes(fixturePath("three-horses.dat"))) << "loading writes nothing";
}

TEST_F(LumoControlTest, ADamagedSaveIsFlaggedLoggedAndLeftAlone) {
    struct Case {
        const char* fixture;
        const char* message;
    };
    // The three files fail at different depths: nothing to read, data that ends too early, and a
    // readable graph whose root has the wrong type. The reader's own reason must follow the common
    // first line of the message.
    for (const Case k : {Case{"empty.dat", "An error occured trying to parse the save file:\nthe file is empty"},
                         Case{"truncated.dat", "An error occured trying to parse the save file:\nunexpected end of data"},
                         Case{"wrong-root-horseinfo.dat", "An error occured trying to parse the save file:\nthe root object is a HorseInfo"}}) {
        SCOPED_TRACE(k.fixture);
        // Without these resets the controller of the previous case would still be the one in
        // charge and the new file would never be read.
        World::reset();
        LumoControl::resetForTests();
        logLines.clear();
        putSaveFile(k.fixture);
        LumoControl* c = createController();
        EXPECT_TRUE(LumoControl::Initialized());
        EXPECT_TRUE(LumoControl::LoadError());
        EXPECT_FALSE(c->saveData);
        EXPECT_TRUE(logged(k.message));
        // A save after a failed load must do nothing: the damaged file may be all that is left of
        // the player's horses.
        c->Save();
        EXPECT_EQ(readBytes(LumoControl::saveFilePath()), readBytes(fixturePath(k.fixture))) << "no write while damaged";
        EXPECT_FALSE(LumoControl::MayShowAd());
    }
}

TEST_F(LumoControlTest, ASaveThatCannotBeOpenedIsFlaggedWithTheOpenMessage) {
    // A folder under the save's name: something is there, so this is no first start, yet it cannot
    // be read as a file. It must count as a load error and not lead to a new save.
    fs::create_directories(dataDir / "saveData" / "save.dat");
    LumoControl* c = createController();
    EXPECT_TRUE(LumoControl::LoadError());
    EXPECT_FALSE(c->saveData);
    EXPECT_TRUE(logged("An error occured trying to open the save file:\n")) << (logLines.empty() ? "" : logLines[0]);
}

TEST_F(LumoControlTest, NewGameKeepsWhatWasAtTheSavePathAsACopyThatCanBePutBack) {
    // A file that does not parse, a pipe (opening it must not wait for a writer) and a
    // folder (both cannot be opened): "Neues Spiel" moves each aside, never over it.
    enum class Kind { Damaged, Pipe, Folder };
    for (Kind kind : {Kind::Damaged, Kind::Pipe, Kind::Folder}) {
        SCOPED_TRACE(static_cast<int>(kind));
        World::reset();
        LumoControl::resetForTests();
        fs::remove_all(dataDir / "saveData");
        fs::create_directories(dataDir / "saveData");
        logLines.clear();
        const std::string path = LumoControl::saveFilePath();
        if (kind == Kind::Damaged) putSaveFile("truncated.dat");
        // A plain blocking open of a pipe for reading waits until somebody writes, so a mistake
        // here shows as a test that hangs rather than one that fails.
        if (kind == Kind::Pipe) ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
        if (kind == Kind::Folder) fs::create_directories(path);

        LumoControl* c = createController();
        EXPECT_TRUE(LumoControl::LoadError());
        EXPECT_TRUE(logged(kind == Kind::Damaged ? "trying to parse" : "trying to open the save file:\ncannot open"));
        // The fallback moves the old entry aside first and then saves. The flush waits for the
        // background writer, so that the fresh file can be read below.
        c->CreateFallbackSaveState();
        LumoControl::FlushSaves();
        const std::string kept = c->keptDamagedCopy();
        ASSERT_FALSE(kept.empty());
        EXPECT_TRUE(fs::path(kept).filename().string().starts_with("save.dat.damaged-")) << kept;
        EXPECT_TRUE(logged("kept as " + kept));
        // The fallback starts at tutorial state 11, where a first start begins at 0; that tells
        // the two kinds of new save apart.
        EXPECT_EQ(ReadSaveFile(path).data->tutorialState, 11) << "the fresh save is written";
        if (kind == Kind::Damaged) {
            EXPECT_EQ(readBytes(kept), readBytes(fixturePath("truncated.dat")));
            // The rename replaces the fresh save, as a grown-up putting the copy back would do.
            fs::rename(kept, path);  // putting the copy back
            EXPECT_EQ(readBytes(path), readBytes(fixturePath("truncated.dat")));
        }
        // The type is checked instead of the content: the entry itself was moved, and reading from
        // a pipe would block.
        if (kind == Kind::Pipe) EXPECT_TRUE(fs::is_fifo(kept));
        if (kind == Kind::Folder) EXPECT_TRUE(fs::is_directory(kept));
    }
}

TEST_F(LumoControlTest, AtMostFiveDamagedCopiesAreKeptTheOldestGoFirst) {
    fs::create_directories(dataDir / "saveData");
    const std::string path = LumoControl::saveFilePath();
    // Older copies from earlier days.
    for (int day = 1; day <= 6; ++day) writeBytes(path + ".damaged-2026010" + std::to_string(day) + "-120000", {1});
    // Two bytes of 9 tell the newest damaged save from the older copies, which hold a single 1.
    writeBytes(path, {9, 9});
    std::string kept, error;
    ASSERT_TRUE(MoveDamagedSaveAside(path, kept, error)) << error;
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(readBytes(kept), (std::vector<uint8_t>{9, 9}));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dataDir / "saveData")) left.push_back(e.path().filename().string());
    // A directory is listed in no fixed order. The stamps have a fixed width, so sorting the names
    // also sorts them by age.
    std::sort(left.begin(), left.end());
    // Six old copies and the new one make seven; with a limit of five the two oldest go, and the
    // third leads the list.
    ASSERT_EQ(left.size(), kMaxDamagedCopies);
    EXPECT_EQ(left[0], "save.dat.damaged-20260103-120000") << "the two oldest are gone";
    EXPECT_EQ(fs::path(kept).filename().string(), left.back());

    // A second copy within the same second gets a name of its own.
    writeBytes(path, {7});
    std::string second;
    ASSERT_TRUE(MoveDamagedSaveAside(path, second, error)) << error;
    EXPECT_NE(second, kept);
    EXPECT_EQ(readBytes(second), std::vector<uint8_t>{7});
    // The second move brings the count to six, so one more old copy goes, but it must be neither
    // this one nor overwrite it.
    EXPECT_EQ(readBytes(kept), (std::vector<uint8_t>{9, 9}));
}

TEST_F(LumoControlTest, ASecondCopyOfTheGameOnTheSameFolderWritesNothing) {
    putSaveFile("three-horses.dat");
    LumoControl* first = createController();
    ASSERT_TRUE(first->saveData);
    EXPECT_FALSE(LumoControl::AlreadyOpen());
    const auto before = readBytes(LumoControl::saveFilePath());

    // The second copy is another process on the same data folder.
    const pid_t pid = ::fork();
    // The child begins with a copy of the parent's memory, its controller included, while the
    // parent goes on holding the folder.
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The inherited controller has to be dropped first, or the new one would count as a later
        // controller and give way to it.
        LumoControl::resetForTests();
        World::reset();
        LumoControl* second = World::get().create("LumoControl")->addComponent<LumoControl>();
        // Failed expectations in the child would stay in its own memory, so the findings travel as
        // bits of the exit code: 5 would mean not told and not ready.
        int code = 0;
        if (!LumoControl::AlreadyOpen()) code |= 1;
        if (second->saveData) code |= 2;
        if (!LumoControl::Initialized()) code |= 4;
        // Gives the second copy something to save. Without it, Save() could stay silent merely
        // because there is no data, and the test would prove nothing.
        LumoControl::control->saveData = std::make_shared<LumoSaveData>();
        second->Save();
        second->CreateFallbackSaveState();
        // Any write wrongly queued must reach the disk before the process ends, since _exit runs
        // no destructors that could wait for it.
        LumoControl::FlushSaves();
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // False if the child was ended by a signal; the exit code would then mean nothing.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not told, 2: loaded the save, 4: not ready";
    EXPECT_EQ(readBytes(LumoControl::saveFilePath()), before) << "the second copy wrote nothing";
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dataDir / "saveData")) files.push_back(e.path().filename().string());
    // The exact list also catches a damaged copy made by the fallback, which the unchanged bytes
    // of save.dat alone would not show.
    EXPECT_EQ(files, std::vector<std::string>{"save.dat"}) << "no copy, no temporary file";

    // The end of the second process must not cost the first its right to write.
    first->saveData->tutorialState = 9;
    first->Save();
    EXPECT_EQ(ReadSaveFile(LumoControl::saveFilePath()).data->tutorialState, 9) << "the first copy saves on";
}

TEST_F(LumoControlTest, FakeLoadErrorLoadsButWritesNothingUntilTheFallback) {
    putSaveFile("three-horses.dat");
    LumoControl* c = createController(true);
    ASSERT_TRUE(c->saveData) << "the save is loaded";
    // Unlike a truly damaged file, the faked error leaves the save loaded; only the flag is set,
    // and the flag alone is enough to stop Save().
    EXPECT_TRUE(LumoControl::LoadError());
    c->saveData->tutorialState = 5;
    c->Save();
    EXPECT_EQ(readBytes(LumoControl::saveFilePath()), readBytes(fixturePath("three-horses.dat")));

    c->CreateFallbackSaveState();
    // The fallback ends the error state, and with it the block on writing.
    EXPECT_FALSE(LumoControl::LoadError());
    EXPECT_TRUE(c->generateFallbackHorse);
    // The file holds the fresh save at once, before any horse is created.
    const SaveFileReadResult r = ReadSaveFile(LumoControl::saveFilePath());
    ASSERT_EQ(r.status, SaveFileReadResult::Status::Loaded) << r.error;
    EXPECT_EQ(r.data->tutorialState, 11);
    EXPECT_TRUE(r.data->horses.empty());
    EXPECT_TRUE(r.data->speechActive);
    // The live save is replaced as well as the file: the 5 set above is gone.
    EXPECT_EQ(c->saveData->tutorialState, 11);
}

TEST_F(LumoControlTest, TheFirstControllerSurvivesSceneChangesAndLaterOnesGo) {
    static const char* kA = "SaveTest.SceneWithController";
    static const char* kB = "SaveTest.AnotherSceneWithController";
    // Scene registrations outlast a test, so a repeated run in the same process must not register
    // the names again.
    for (const char* name : {kA, kB})
        if (!World::hasScene(name))
            World::registerScene(name, [](World& w) { w.create("LumoControl")->addComponent<LumoControl>(); });
    World& w = World::get();
    w.loadSceneNow(kA);
    LumoControl* first = LumoControl::control;
    ASSERT_TRUE(first);
    auto save = first->saveData;
    // A mark that a newly made controller would not carry, so it shows that the first one was kept
    // and not rebuilt.
    first->sceneToLoad = "Map";

    w.loadSceneNow(kB);
    // Ends the frame before the objects are counted, so that removals left for the frame's end are
    // done.
    w.endFrame();
    EXPECT_EQ(LumoControl::control, first);
    EXPECT_EQ(first->saveData, save);
    EXPECT_EQ(first->sceneToLoad, "Map");
    EXPECT_EQ(w.findObjectsOfType<LumoControl>().size(), 1u) << "the second controller's object is gone";
    EXPECT_EQ(w.activeSceneName(), kB);
}

TEST_F(LumoControlTest, AFailedWriteIsLoggedShownToTheGrownUpsAndTheGameGoesOn) {
    LumoControl* c = createController();
    // The first start's own save must be on disk before its bytes are taken for comparison.
    LumoControl::FlushSaves();
    const auto before = readBytes(LumoControl::saveFilePath());
    EXPECT_FALSE(LumoControl::SaveFailing());
    c->saveData->tutorialState = 7;
    {
        // The disk is full only within this scope. The flush belongs inside it: the write runs in
        // the background and could otherwise happen after the space is back, and succeed.
        savetest::FullDisk full;
        c->Save();
        LumoControl::FlushSaves();
    }
    EXPECT_TRUE(logged("Could not write the save file")) << (logLines.empty() ? "" : logLines.back());
    EXPECT_TRUE(LumoControl::SaveFailing());
    EXPECT_EQ(readBytes(LumoControl::saveFilePath()), before) << "the previous save is kept";
    EXPECT_EQ(c->saveData->tutorialState, 7) << "the live save is untouched";

    // The same live save is written again, so the 7 that failed to reach the disk is not lost,
    // only late.
    c->Save();
    LumoControl::FlushSaves();
    EXPECT_EQ(ReadSaveFile(LumoControl::saveFilePath()).data->tutorialState, 7);
    EXPECT_FALSE(LumoControl::SaveFailing()) << "a good save takes the warning away";
}

TEST_F(LumoControlTest, ADataDirectoryThatCannotHoldTheSaveDoesNotStopTheGame) {
    // "saveData" is a file: the directory cannot be created, the first start still plays.
    std::ofstream(dataDir / "saveData") << "in the way";
    // Nothing can be read at the save path, which counts as a first start and not as a damaged
    // save. The trouble shows only on writing, so the load flag stays clear while SaveFailing() is
    // set.
    LumoControl* c = createController();
    EXPECT_TRUE(LumoControl::Initialized());
    EXPECT_FALSE(LumoControl::LoadError());
    ASSERT_TRUE(c->saveData);
    LumoControl::FlushSaves();
    EXPECT_TRUE(logged("Could not write the save file"));
    EXPECT_TRUE(LumoControl::SaveFailing());
}

TEST_F(LumoControlTest, ASaveTooLargeToReadBackIsNotWritten) {
    LumoControl* c = createController();
    LumoControl::FlushSaves();
    const auto before = readBytes(LumoControl::saveFilePath());
    // Far more horses than any child makes, each with the longest name: more than a save
    // may hold, so the reader would call it damaged at the next start.
    for (int i = 0; i < 6000; ++i) {
        auto h = std::make_shared<HorseInfo>();
        h->horseID = i;
        // The index at the end makes every name different: horse 27, for example, is a row of "b"
        // followed by 27.
        h->name = std::string(kMaxHorseNameLength, static_cast<char>('a' + i % 26)) + std::to_string(i);
        c->saveData->horses.push_back(h);
    }
    c->Save();
    LumoControl::FlushSaves();
    // Size is handled like a full disk: logged, shown as failing, and the last good file left in
    // place.
    EXPECT_TRUE(logged("more than a save may hold"));
    EXPECT_TRUE(LumoControl::SaveFailing());
    EXPECT_EQ(readBytes(LumoControl::saveFilePath()), before) << "the previous save is kept";
}

TEST_F(LumoControlTest, AllItemsModeNeedsTheExactNameOnAnyHorse) {
    LumoControl* c = createController();
    EXPECT_FALSE(c->CM());
    // Near misses that a loose comparison would let through: other case, a trailing space, and a
    // name one character short.
    for (const char* name : {"Blitz", "vortem42", "VORTEM42", "Vortem42 ", "Vortem4"}) {
        auto h = std::make_shared<HorseInfo>();
        h->name = name;
        c->saveData->horses.push_back(h);
    }
    EXPECT_FALSE(c->CM());
    c->saveData->activeHorse = 0;
    auto trigger = std::make_shared<HorseInfo>();
    trigger->name = "Vortem42";
    // With activeHorse at 0 this horse can be found only by looking through the whole list.
    trigger->horseID = 99;  // not the active horse
    c->saveData->horses.push_back(trigger);
    EXPECT_TRUE(c->CM());
}

TEST_F(LumoControlTest, AdsWaitForTheLastStepsOfTheTour) {
    // Asked before any controller exists, the question must answer no instead of reaching through
    // a null pointer.
    EXPECT_FALSE(LumoControl::MayShowAd()) << "no controller";
    LumoControl* c = createController();
    // The values lie on both sides of the step from 10 to 11. A fallback save starts at 11, so ads
    // are allowed with it from the beginning.
    for (const auto& [state, allowed] : std::vector<std::pair<int, bool>>{{0, false}, {10, false}, {11, true}, {12, true}}) {
        c->saveData->tutorialState = state;
        EXPECT_EQ(LumoControl::MayShowAd(), allowed) << state;
    }
}

TEST_F(LumoControlTest, InterstitialsOnlyOnTheMap) {
    static const char* kOther = "SaveTest.NotTheMap";
    if (!World::hasScene(kOther)) World::registerScene(kOther, [](World&) {});
    // The real map needs the running game; until the map screen exists a bare scene stands in.
    harness::initApp();
    // Has to follow initApp(): if the app brings its own map, that one is used, and the bare scene
    // fills the gap otherwise.
    if (!World::hasScene("Map")) World::registerScene("Map", [](World&) {});
    // Made outside both scenes; the controller is persistent and so is still there after each
    // load.
    createController();
    World& w = World::get();
    w.loadSceneNow(kOther);
    EXPECT_FALSE(LumoControl::MayShowInterstitial());
    w.loadSceneNow("Map");
    EXPECT_TRUE(LumoControl::MayShowInterstitial());
}

TEST_F(LumoControlTest, ForceQuitSilencesEveryOtherTalkingBadge) {
    LumoControl* c = createController();
    World& w = World::get();
    std::vector<ExplainBadge*> badges;
    for (const char* name : {"Speaker", "Other", "Third"}) {
        GameObject* o = w.create(name);
        o->setTag("ExplainBadge");
        badges.push_back(o->addComponent<ExplainBadge>());
        badges.back()->talking = true;
    }
    // Talks like the others but lacks the tag, to show that the badges are found by tag and not by
    // component.
    GameObject* untagged = w.create("Untagged badge");
    auto* stray = untagged->addComponent<ExplainBadge>();
    stray->talking = true;

    // With both flags true, every tagged badge but the first falls silent and is hidden as well.
    c->forceExplainBadgesToQuit(badges[0], true, true);
    EXPECT_TRUE(badges[0]->talking) << "the exception keeps talking";
    EXPECT_TRUE(badges[0]->gameObject()->activeSelf());
    for (int i : {1, 2}) {
        EXPECT_FALSE(badges[i]->talking) << i;
        EXPECT_FALSE(badges[i]->gameObject()->activeSelf()) << "kill hides the badge " << i;
    }
    EXPECT_TRUE(stray->talking) << "only objects tagged ExplainBadge are asked";

    // The first call hid this badge, so it is shown and set talking again; otherwise the checks
    // below could not tell silencing from hiding.
    badges[1]->gameObject()->setActive(true);
    badges[1]->talking = true;
    // A null exception spares nobody, so the badge that was let off before must stop too. With
    // both flags false the badges are only silenced and stay visible.
    c->forceExplainBadgesToQuit(nullptr, false, false);
    EXPECT_FALSE(badges[0]->talking);
    EXPECT_FALSE(badges[1]->talking);
    EXPECT_TRUE(badges[1]->gameObject()->activeSelf());
}
