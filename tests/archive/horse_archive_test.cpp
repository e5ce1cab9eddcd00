// The horse archive on a small stage of its own (camera, scene manager, overlay, default
// buttons and the archive template, as a screen places it): the grid and its height, which
// cards are switched on, sliding in and out, choosing, deleting, the new-horse slot, the
// edit card and the clipboard import with its three answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/horse_archive.h"
#include "archive/clipboard_horse_reader.h"
#include "archive/horse_archive_buttons.h"
#include "core/lumo_control.h"
#include "core/save_data.h"
#include "engine/animator.h"
#include "engine/app.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/sorting_layers.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "horse/horse_profile.h"
#include "platform/save_file.h"
#include "support/game_harness.h"
#include "ui/menu_container.h"
#include "ui/pink_of_death.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace {

// What the screen's manager hears from the archive, with the game time it heard it.
struct ManagerProbe : Component {
    std::vector<std::pair<std::string, float>> heard;
    float now = 0;
    ManagerProbe() {
        on("HorseArchiveOpens", [this] { heard.emplace_back("HorseArchiveOpens", now); });
        on("HorseArchiveClosed", [this] { heard.emplace_back("HorseArchiveClosed", now); });
    }
    void update() override { now += 1.f / 60.f; }
    int count(const std::string& m) const {
        int n = 0;
        for (auto& h : heard) n += h.first == m;
        return n;
    }
};

void buildStage(World& w) {
    scenekit::camera(w);
    scenekit::sceneManager(w)->addComponent<ManagerProbe>();
    scenekit::background(w, "Sprites/Backgrounds/bg_plain");
    w.instantiate("Prefabs/UI/PinkOfDeath");
    w.instantiate("Prefabs/General/DefaultButtons");
    w.instantiate("Prefabs/Horse/HorseArchive");
}
LUMO_SCENE("ArchiveTestStage", buildStage);

// With LUMO_SHOTS set to a folder, the screens the tests pass through are written there.
void shot(const std::string& name) {
    if (const char* dir = std::getenv("LUMO_SHOTS")) App::get().screenshot(std::string(dir) + "/" + name + ".png");
}

void walk(GameObject* o, const std::function<void(GameObject*)>& fn) {
    fn(o);
    for (GameObject* c : o->children()) walk(c, fn);
}

std::shared_ptr<HorseInfo> horse(int id, const std::string& name, const char* fur = "c05131") {
    auto h = std::make_shared<HorseInfo>();
    h->horseID = id;
    h->name = name;
    h->furColor = fur;
    h->maneColor = "f2e5b3";
    h->tailColor = "f2e5b3";
    h->maneID = 2;
    h->tailID = 3;
    h->trophies = NewTrophyTable();
    return h;
}

class HorseArchiveTest : public ::testing::Test {
protected:
    void TearDown() override { Screen::setSize(1280, 720); }
    // A stage with `names` as the save's horses (ids 0, 1, ...), the horse at `active` chosen.
    void open(const std::vector<std::string>& names, int active = 0, bool speech = true) {
        harness::reset();
        World::get().create("LumoControl")->addComponent<LumoControl>();
        auto& s = save();
        s.tutorialState = 12;
        s.speechActive = speech;
        for (size_t i = 0; i < names.size(); ++i) s.horses.push_back(horse(static_cast<int>(i), names[i]));
        s.lastHorseID = static_cast<int>(names.size());
        s.activeHorse = active;
        LumoControl::control->Save();
        build();
    }
    // A stage whose save is one of the archive's fixture files.
    void openFixture(const std::string& file) {
        const std::string dir = harness::reset();
        std::filesystem::create_directories(dir + "/saveData");
        std::filesystem::copy_file(std::string(LUMO_TEST_DATA) + "/archive/" + file, dir + "/saveData/save.dat");
        World::get().create("LumoControl")->addComponent<LumoControl>();
        ASSERT_FALSE(LumoControl::LoadError());
        build();
    }
    void build() {
        Screen::setSize(windowWidth, windowHeight);
        harness::loadScene("ArchiveTestStage");
        harness::frames(2);
        archive = World::get().findWithTag("HorseArchive")->getComponent<HorseArchive>();
        ASSERT_TRUE(archive);
    }
    static LumoSaveData& save() { return *LumoControl::control->saveData; }
    static std::shared_ptr<LumoSaveData> saved() {
        auto r = ReadSaveFile(LumoControl::saveFilePath());
        return r.data;
    }
    std::vector<HorseProfile*> cards() const {
        std::vector<HorseProfile*> out;
        for (GameObject* c : archive->scrollArea->children())
            if (auto* p = c->getComponent<HorseProfile>()) out.push_back(p);
        return out;
    }
    GameObject* slot() const {
        for (GameObject* c : archive->scrollArea->children())
            if (c->getComponent<HorseNewBtn>()) return c;
        return nullptr;
    }
    int windowWidth = 1280, windowHeight = 720;  // the window the stage opens in
    HorseProfile* bigCard() const { return archive->activeHorseProfile->getComponent<HorseProfile>(); }
    ManagerProbe* manager() const { return World::get().findWithTag("SceneManager")->getComponent<ManagerProbe>(); }
    // Opens the board with its own button and waits until it is in and its buttons are armed.
    void openBoard() {
        harness::seconds(0.6f);
        harness::tap(harness::centerOf(World::get().find("HorseArchiveBtn")));
        harness::seconds(0.8f);
        ASSERT_TRUE(archive->open);
    }
    void tapObject(GameObject* o) {
        ASSERT_TRUE(o);
        ASSERT_TRUE(o->activeInHierarchy()) << o->path();
        harness::tap(harness::centerOf(o));
    }
    static std::string text(GameObject* o) { return o->getComponent<TextRenderer>()->text(); }

    HorseArchive* archive = nullptr;
};

TEST_F(HorseArchiveTest, GridPositionsAndListHeight) {
    struct Case {
        int horses;
        float height;
    };
    // Three horses: the worked example. Fewer fill at least the screen's height.
    for (Case c : {Case{3, 21.16f}, Case{0, 15.36f}, Case{1, 15.36f}, Case{2, 21.16f}, Case{5, 31.24f}}) {
        SCOPED_TRACE(std::to_string(c.horses) + " horses");
        std::vector<std::string> names;
        for (int i = 0; i < c.horses; ++i) names.push_back("Pferd " + std::to_string(i));
        open(names, c.horses > 1 ? 1 : 0);
        const float H = c.height;
        auto list = archive->scrollArea;
        ASSERT_EQ(cards().size(), static_cast<size_t>(c.horses));
        for (int k = 0; k < c.horses; ++k) {
            Vec3 p = cards()[k]->transform().localPosition();
            EXPECT_NEAR(p.x, k % 2 ? 3.055f : -3.055f, 1e-4f) << k;
            EXPECT_NEAR(p.y - H / 2, -5.54f - 10.08f * (k / 2), 1e-3f) << k;
            EXPECT_EQ(cards()[k]->horseInfo, save().horses[k]);
            EXPECT_EQ(cards()[k]->profileMode, k == 1 || c.horses == 1 ? 5 : 4) << k;
            EXPECT_TRUE(cards()[k]->selectable);
            EXPECT_EQ(cards()[k]->horseArchive, archive->gameObject());
        }
        ASSERT_TRUE(slot());
        Vec3 s = slot()->transform().localPosition();
        EXPECT_NEAR(s.x, c.horses % 2 ? 3.055f : -3.055f, 1e-4f);
        EXPECT_NEAR(s.y - H / 2, -5.54f - 10.08f * (c.horses / 2), 1e-3f);

        EXPECT_NEAR(list->getComponent<SpriteRenderer>()->size.y, H, 1e-3f);
        EXPECT_NEAR(list->getComponent<BoxCollider2D>()->size().y, H, 1e-3f);
        auto* mc = list->getComponent<MenuContainer>();
        const float maxY = std::max(0.f, H / 2 - 7.68f);
        EXPECT_NEAR(mc->max.y, maxY, 1e-3f);
        EXPECT_NEAR(mc->min.y, -maxY, 1e-3f);
        EXPECT_NEAR(list->transform().localPosition().y, -maxY, 1e-3f) << "the list starts at its top";
        // The first row's card tops sit 0.7 below the screen's top edge.
        if (c.horses > 0) {
            EXPECT_NEAR(cards()[0]->transform().position().y, 7.68f - 5.54f, 1e-3f);
        }
        // The holder waits just past the left edge; the board covers the screen's height.
        const float W = Camera::main()->halfWidth();
        EXPECT_NEAR(archive->gameObject()->parent()->transform().localPosition().x, -6.835f - W, 1e-3f);
        EXPECT_FLOAT_EQ(archive->camHalfWidth, W);
        EXPECT_FLOAT_EQ(archive->camHalfHeight, 7.68f);
        // The big card shows the chosen horse in mode 3 and waits hidden while the board is closed.
        if (c.horses > 0) {
            EXPECT_EQ(bigCard()->horseInfo, save().ActiveHorseInfo());
            EXPECT_EQ(bigCard()->profileMode, 3);
            EXPECT_TRUE(archive->activeHorseProfile->getComponent<HorseArchiveEditBtn>());
        }
        EXPECT_FALSE(archive->activeHorseProfile->activeSelf());
    }
}

TEST_F(HorseArchiveTest, OnlyCardsNearTheScreenAreSwitchedOn) {
    open({"A", "B", "C", "D", "E", "F", "G", "H"});
    // Rows sit at world y 2.14, -7.94, -18.02, -28.10, the slot at -38.18; the limit is 13.14.
    auto on = [&] {
        std::vector<bool> v;
        for (GameObject* c : archive->scrollArea->children()) v.push_back(c->activeSelf());
        return v;
    };
    EXPECT_EQ(on(), (std::vector<bool>{true, true, true, true, false, false, false, false, false}));
    // Scrolled on by 25: rows at 27.14, 17.06, 6.98 and -3.10, the slot at -13.18, just out.
    GameObject* list = archive->scrollArea;
    Vec3 p = list->transform().localPosition();
    list->transform().setLocalPosition({p.x, p.y + 25, 0});
    harness::frames(1);
    EXPECT_EQ(on(), (std::vector<bool>{false, false, false, false, true, true, true, true, false}));

    // A rebuilt list starts with everything off and switches on from the next frame.
    archive->clear();
    archive->fillWithHorses();
    EXPECT_EQ(on(), std::vector<bool>(9, false));
    harness::frames(1);
    EXPECT_EQ(on(), (std::vector<bool>{true, true, true, true, false, false, false, false, false}));
}

TEST_F(HorseArchiveTest, SlidesInAndOutWithOverlayMessagesAndBigCard) {
    open({"Sternchen", "Blitz"});
    const float W = Camera::main()->halfWidth();
    auto* pod = PinkOfDeath::find();
    ASSERT_TRUE(pod);
    auto* anim = archive->getComponent<Animator>();
    openBoard();
    EXPECT_EQ(anim->currentStateName(), "horse_archive_open");
    EXPECT_TRUE(pod->shown());
    EXPECT_EQ(manager()->count("HorseArchiveOpens"), 1);
    EXPECT_TRUE(archive->activeHorseProfile->activeSelf());
    // The board's left edge is on the screen's left edge, its button right beside it.
    EXPECT_NEAR(archive->transform().position().x, -W + 6.835f, 0.01f);
    EXPECT_TRUE(World::get().find("HorseImportBtn")) << "the import button shows while the board is out";

    // Closing: the overlay goes at once, the message and the hidden big card 0.25 s later.
    archive->openClose();
    EXPECT_FALSE(archive->open);
    EXPECT_EQ(anim->currentStateName(), "horse_archive_close");
    EXPECT_FALSE(pod->shown());
    harness::seconds(0.2f);
    EXPECT_EQ(manager()->count("HorseArchiveClosed"), 0);
    EXPECT_TRUE(archive->activeHorseProfile->activeSelf());
    harness::seconds(0.1f);
    EXPECT_EQ(manager()->count("HorseArchiveClosed"), 1);
    EXPECT_FALSE(archive->activeHorseProfile->activeSelf());
    harness::seconds(0.3f);
    EXPECT_NEAR(archive->transform().position().x, -W - 6.835f, 0.01f);
    EXPECT_FALSE(World::get().find("HorseImportBtn"));

    // Closing the board (the map's back key does it) takes an open dialog along.
    archive->openClose();
    harness::seconds(0.5f);
    archive->OpenHorseImportDialog();
    archive->openClose();
    EXPECT_FALSE(archive->importHorseDialog->activeSelf());
    harness::seconds(0.5f);

    // Opened again while still sliding out: that close never reports and leaves the card.
    archive->openClose();
    harness::seconds(0.5f);
    archive->openClose();
    harness::seconds(0.1f);
    archive->openClose();
    EXPECT_TRUE(archive->open);
    harness::seconds(0.5f);
    EXPECT_EQ(manager()->count("HorseArchiveClosed"), 2);
    EXPECT_EQ(manager()->count("HorseArchiveOpens"), 4);
    EXPECT_TRUE(archive->activeHorseProfile->activeSelf());
    EXPECT_TRUE(pod->shown());
}

// Everything of the open archive is drawn on its own layer above the screen's buttons, its
// dialogs above the board; the board and the big card fit the screen. Only the two tabs
// beside the board stay with the screen's buttons, so the parents' menu dims them too.
TEST_F(HorseArchiveTest, FiveHorsesOpenAndBothDialogsSitAboveTheScreen) {
    openFixture("five-horses.dat");
    ASSERT_EQ(save().horses.size(), 5u);
    openBoard();
    harness::frames(2);
    const int above = SortingLayers::index(HorseArchive::kLayer);
    EXPECT_GT(above, SortingLayers::index("UI"));
    int drawn = 0;
    walk(World::get().find("HorseArchiveContainer"), [&](GameObject* o) {
        const bool tab = o->name() == "HorseArchiveBtn" || o->name() == "HorseImportBtn";
        for (auto* r : o->getComponents<Renderer>()) {
            EXPECT_EQ(r->sortingLayer(), tab ? std::string("UI") : std::string(HorseArchive::kLayer)) << o->path();
            ++drawn;
        }
    });
    EXPECT_GT(drawn, 100) << "cards, their horses, the board, the dialogs";
    const float W = Camera::main()->halfWidth();
    Bounds big = archive->activeHorseProfile->findDeep("Frame")->getComponent<SpriteRenderer>()->bounds();
    EXPECT_GT(big.min().x, -W + 13.67f) << "the big card lies right of the board";
    EXPECT_LT(big.max().x, W);
    EXPECT_EQ(text(bigCard()->nameField), "Luna");
    shot("archive_open_five_horses");

    // The delete dialog: the host talks above the panel.
    tapObject(cards()[2]->deleteBtn);
    harness::seconds(1.0f);
    auto minOrder = [](GameObject* root) {
        int m = 1 << 30;
        walk(root, [&](GameObject* o) {
            if (!o->activeInHierarchy()) return;
            for (auto* r : o->getComponents<Renderer>()) m = std::min(m, r->sortingOrder());
        });
        return m;
    };
    EXPECT_GE(minOrder(archive->deleteHorseDialog), HorseArchive::kAboveArchiveOrder);
    EXPECT_TRUE(archive->deleteHorseBadge->activeSelf());
    shot("archive_delete_dialog");
    tapObject(archive->deleteHorseDialog->findDeep("DeleteHorseBackBtn"));

    tapObject(World::get().find("HorseImportBtn"));
    harness::seconds(1.0f);
    EXPECT_GE(minOrder(archive->importHorseDialog), HorseArchive::kAboveArchiveOrder);
    shot("archive_import_dialog");
    PlatformServices::setClipboardText(R"({"name":"Fleck","furColor":"895e51","maneID":6,"maneColor":"FFF8E4","tailID":2,"tailColor":"FFF8E4"})");
    tapObject(archive->importHorseDialog->findDeep("ImportBtn"));
    harness::seconds(1.0f);
    EXPECT_EQ(save().horses.size(), 6u);
    shot("archive_import_done");
    tapObject(archive->importHorseDialog->findDeep("ImportDialogCloseBtn"));
    harness::seconds(0.5f);
    shot("archive_after_import");
}

// On a 4:3 tablet the board leaves little room; the big card must still leave the import
// tab free, or a tap meant for the import opens the horse box instead.
TEST_F(HorseArchiveTest, TheBigCardLeavesTheImportTabFreeOnEveryWindowShape) {
    for (auto [w, h] : std::vector<std::pair<int, int>>{{1024, 768}, {1280, 720}, {1920, 800}}) {
        windowWidth = w;
        windowHeight = h;
        openFixture("five-horses.dat");
        openBoard();
        harness::frames(2);
        const std::string shape = std::to_string(w) + "x" + std::to_string(h);
        GameObject* tab = World::get().find("HorseImportBtn");
        ASSERT_TRUE(tab);
        const Bounds t = tab->getComponent<SpriteRenderer>()->bounds();
        const Bounds big = archive->activeHorseProfile->findDeep("Frame")->getComponent<SpriteRenderer>()->bounds();
        // Beside the tab, or (on a narrow window, to stay big) below it.
        EXPECT_TRUE(big.min().x > t.max().x || big.max().y < t.min().y) << shape;
        EXPECT_LT(big.max().x, Camera::main()->halfWidth()) << shape;
        tapObject(tab);
        harness::seconds(1.0f);
        EXPECT_TRUE(archive->importHorseDialog->activeInHierarchy()) << shape;
    }
}

TEST_F(HorseArchiveTest, AlwaysShownProfileStaysWhenClosed) {
    open({"Sternchen"});
    archive->alwaysShowProfile = true;
    archive->openClose();
    harness::seconds(0.5f);
    archive->openClose();
    harness::seconds(0.5f);
    EXPECT_TRUE(archive->activeHorseProfile->activeSelf());
}

TEST_F(HorseArchiveTest, TappingACardChoosesTheHorse) {
    open({"Sternchen", "Blitz", "Luna"}, 0);
    openBoard();
    tapObject(cards()[2]->gameObject());
    EXPECT_EQ(save().activeHorse, 2);
    EXPECT_EQ(saved()->activeHorse, 2) << "the choice is written at once";
    EXPECT_EQ(cards()[2]->profileMode, 5);
    EXPECT_EQ(cards()[0]->profileMode, 4);
    EXPECT_EQ(cards()[1]->profileMode, 4);
    EXPECT_EQ(bigCard()->horseInfo, save().horses[2]);
    EXPECT_EQ(text(bigCard()->nameField), "Luna");
    EXPECT_TRUE(archive->activeHorseProfile->activeSelf());
    // Only the marked card shows its bin.
    EXPECT_TRUE(cards()[2]->deleteBtn->activeSelf());
    EXPECT_FALSE(cards()[0]->deleteBtn->activeSelf());
}

TEST_F(HorseArchiveTest, DeletingTheActiveHorseMakesTheFirstOneActive) {
    open({"Sternchen", "Blitz", "Luna"}, 2);
    openBoard();
    tapObject(cards()[2]->deleteBtn);
    GameObject* dialog = archive->deleteHorseDialog;
    ASSERT_TRUE(dialog->activeSelf());
    EXPECT_EQ(text(dialog->findDeep("Question")), "Soll Luna wirklich gehen?");
    auto* badge = archive->deleteHorseBadge->getComponent<ExplainBadge>();
    EXPECT_TRUE(badge->talking);
    EXPECT_TRUE(badge->currentSoundFile == "horse_delete_y" || badge->currentSoundFile == "horse_delete_i")
        << badge->currentSoundFile;
    EXPECT_EQ(save().horses.size(), 3u) << "nothing is deleted before the child agrees";

    // "Zurück" keeps the horse.
    harness::seconds(0.6f);
    tapObject(dialog->findDeep("DeleteHorseBackBtn"));
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_EQ(save().horses.size(), 3u);

    tapObject(cards()[2]->deleteBtn);
    harness::seconds(0.6f);
    tapObject(dialog->findDeep("DeleteHorseDeleteBtn"));
    EXPECT_FALSE(dialog->activeSelf());
    ASSERT_EQ(save().horses.size(), 2u);
    EXPECT_EQ(save().horses[0]->name, "Sternchen");
    EXPECT_EQ(save().horses[1]->name, "Blitz");
    EXPECT_EQ(save().activeHorse, 0) << "the first horse, not the neighbour of the deleted one";
    auto file = saved();
    ASSERT_TRUE(file);
    EXPECT_EQ(file->horses.size(), 2u);
    EXPECT_EQ(file->activeHorse, 0);
    EXPECT_EQ(file->lastHorseID, 3) << "ids are never handed out again";
    // The list is rebuilt with the first card marked, and the big card shows it.
    harness::frames(1);
    ASSERT_EQ(cards().size(), 2u);
    EXPECT_EQ(cards()[0]->profileMode, 5);
    EXPECT_EQ(cards()[1]->profileMode, 4);
    EXPECT_NEAR(slot()->transform().localPosition().y - 21.16f / 2, -5.54f - 10.08f, 1e-3f);
    EXPECT_EQ(text(bigCard()->nameField), "Sternchen");
}

TEST_F(HorseArchiveTest, TheLastHorseIsNeverDeleted) {
    open({"Sternchen"});
    EXPECT_FALSE(cards()[0]->deleteBtn->activeSelf()) << "one horse: no bin";
    archive->DeleteSelectedHorse();
    ASSERT_EQ(save().horses.size(), 1u);
    EXPECT_EQ(save().activeHorse, 0);
}

TEST_F(HorseArchiveTest, SlotAndBigCardLeadToTheCreatorAndTheHorseBox) {
    struct Case {
        bool slot;
        const char* target;
    };
    for (Case c : {Case{true, "HorseCreator"}, Case{false, "HorseBox"}}) {
        SCOPED_TRACE(c.target);
        open({"Sternchen"});
        LumoControl::control->horseBoxSetup = 1;
        openBoard();
        tapObject(c.slot ? slot() : archive->activeHorseProfile);
        EXPECT_EQ(LumoControl::control->sceneToLoad, c.target);
        EXPECT_EQ(LumoControl::control->previousScene, "ArchiveTestStage");
        if (!c.slot) {
            EXPECT_EQ(LumoControl::control->horseBoxSetup, 0);
        }
        for (int i = 0; i < 120 && World::get().activeSceneName() != c.target; ++i) harness::frames(1);
        EXPECT_EQ(World::get().activeSceneName(), c.target);
    }
}

// The import through the dialog's button, as a child does it: what the host says, what the
// dialog says, and what reaches the save file.
TEST_F(HorseArchiveTest, ClipboardTextsGiveTheRightAnswerAndOnlyRealHorsesReachTheSave) {
    const std::string real =
        R"({"name":"Wolke","furColor":"ffffff","maneID":4,"maneColor":"b8b0b6","tailID":5,"tailColor":"b8b0b6"})";
    struct Case {
        const char* what;
        std::string text;
        const char* clip;
        bool added;
    };
    const Case cases[] = {
        {"empty", "", "02_horse_import_04_y", false},
        {"not JSON", "Wolke ist weiß", "02_horse_import_04_y", false},
        {"an array", "[" + real + "]", "02_horse_import_04_y", false},
        {"wrong types", R"({"name":"Wolke","maneID":"4"})", "02_horse_import_04_y", false},
        {"1 MiB of text", real + std::string(1 << 20, ' '), "02_horse_import_04_y", false},
        {"missing keys", R"({"name":"Fleck"})", "02_horse_import_03_y", true},
        {"a real horse", real, "02_horse_import_03_y", true},
        {"a name of 60 000 letters", R"({"name":")" + std::string(60000, 'W') + R"("})", "02_horse_import_03_y", true},
        {"a nameless horse", "{}", "02_horse_import_04_y", false},
        {"a mane there is no artwork for", R"({"name":"Wolke","maneID":12})", "02_horse_import_04_y", false},
        {"a tail there is no artwork for", R"({"name":"Wolke","tailID":-3})", "02_horse_import_04_y", false},
        {"a colour out of range", R"({"name":"Wolke","furColor":"1000000"})", "02_horse_import_04_y", false},
        {"one already there", R"({"name":"Sternchen","furColor":"c05131","maneID":2,"maneColor":"f2e5b3","tailID":3,"tailColor":"f2e5b3"})",
         "02_horse_import_06_y", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open({"Sternchen"});
        openBoard();
        const auto before = SerializeSaveData(*saved());
        tapObject(World::get().find("HorseImportBtn"));
        GameObject* dialog = archive->importHorseDialog;
        ASSERT_TRUE(dialog->activeSelf());
        auto* badge = archive->importHorseBadge->getComponent<ExplainBadge>();
        EXPECT_EQ(badge->currentSoundFile, "02_horse_import_05_y");
        PlatformServices::setClipboardText(c.text);
        harness::seconds(0.6f);
        tapObject(dialog->findDeep("ImportBtn"));
        EXPECT_EQ(badge->currentSoundFile, c.clip);
        EXPECT_TRUE(badge->talking);
        EXPECT_EQ(badge->badgeDelegate(), dialog->findDeep("ImportBtn"));
        EXPECT_FALSE(text(dialog->findDeep("Result")).empty());
        auto file = saved();
        ASSERT_TRUE(file);
        if (c.added) {
            ASSERT_EQ(file->horses.size(), 2u);
            EXPECT_EQ(file->activeHorse, 1);
            EXPECT_EQ(file->lastHorseID, 2);
            EXPECT_EQ(file->horses[1]->horseID, 1);
            EXPECT_EQ(file->horses[1]->trophies.size(), 3u);
            EXPECT_GT(file->horses[1]->creationDate, 0);
            EXPECT_FALSE(file->horses[1]->unlockedAccessories.empty()) << "the standard accessories";
            EXPECT_EQ(cards().size(), 2u);
        } else {
            EXPECT_EQ(SerializeSaveData(*file), before) << "the file was not written";
            EXPECT_EQ(save().horses.size(), 1u);
        }
        // The cross closes the dialog, and the list with the new card is drawn.
        tapObject(dialog->findDeep("ImportDialogCloseBtn"));
        harness::frames(2);
        EXPECT_FALSE(dialog->activeSelf());
    }
}

TEST_F(HorseArchiveTest, ManyImportsWithTheLongestNamesGiveASaveThatLoadsAgain) {
    // Names as long as the clipboard allows: each is cut to the longest a horse may have,
    // so 140 horses stay far below what a save may hold and the next start reads them all.
    open({"Sternchen"});
    const std::string filler(ClipboardHorseReader::kMaxTextBytes - 64, 'W');
    for (int i = 0; i < 140; ++i) {
        const std::string name = std::to_string(i) + filler;
        PlatformServices::setClipboardText(R"({"name":")" + name + R"(","maneID":)" + std::to_string(1 + i % 8) + "}");
        ASSERT_EQ(archive->ImportHorseFromClipboard(), HorseImportResult::Added) << i;
    }
    LumoControl::FlushSaves();
    const SaveFileReadResult r = ReadSaveFile(LumoControl::saveFilePath());
    ASSERT_EQ(r.status, SaveFileReadResult::Status::Loaded) << r.error;
    ASSERT_EQ(r.data->horses.size(), 141u);
    EXPECT_EQ(r.data->horses[140]->name, ("139" + filler).substr(0, kMaxHorseNameLength));
    EXPECT_LT(std::filesystem::file_size(LumoControl::saveFilePath()), kMaxSaveFileSize / 10);
}

TEST_F(HorseArchiveTest, ImportingTwiceAddsOnceAndEveryFieldCounts) {
    open({"Sternchen"});
    const std::string luna =
        R"({"name":"Luna","furColor":"f2e5b3","maneID":3,"maneColor":"a06135","tailID":6,"tailColor":"a06135"})";
    PlatformServices::setClipboardText(luna);
    EXPECT_EQ(archive->ImportHorseFromClipboard(), HorseImportResult::Added);
    EXPECT_EQ(archive->ImportHorseFromClipboard(), HorseImportResult::AlreadyThere);
    ASSERT_EQ(save().horses.size(), 2u);
    const HorseInfo& h = *save().horses[1];
    EXPECT_EQ(h.name, "Luna");
    EXPECT_EQ(h.furColor, "f2e5b3");
    EXPECT_EQ(h.maneID, 3);
    EXPECT_EQ(h.maneColor, "a06135");
    EXPECT_EQ(h.tailID, 6);
    EXPECT_EQ(h.tailColor, "a06135");
    EXPECT_EQ(h.hunger, 100) << "the rest is a new horse's";
    EXPECT_EQ(h.level, 0);
    EXPECT_EQ(save().activeHorse, h.horseID);
    // The list marks the new horse at once, and the big card, which opens the active horse
    // in the horse box, shows it too.
    harness::frames(1);
    EXPECT_EQ(cards()[1]->profileMode, 5);
    EXPECT_EQ(cards()[0]->profileMode, 4);
    EXPECT_EQ(bigCard()->horseInfo, save().horses[1]);
    EXPECT_EQ(text(bigCard()->nameField), "Luna");

    // One field different is another horse: each of the six in turn, colours case included.
    const char* variants[] = {
        R"({"name":"luna","furColor":"f2e5b3","maneID":3,"maneColor":"a06135","tailID":6,"tailColor":"a06135"})",
        R"({"name":"Luna","furColor":"F2E5B3","maneID":3,"maneColor":"a06135","tailID":6,"tailColor":"a06135"})",
        R"({"name":"Luna","furColor":"f2e5b3","maneID":4,"maneColor":"a06135","tailID":6,"tailColor":"a06135"})",
        R"({"name":"Luna","furColor":"f2e5b3","maneID":3,"maneColor":"a06136","tailID":6,"tailColor":"a06135"})",
        R"({"name":"Luna","furColor":"f2e5b3","maneID":3,"maneColor":"a06135","tailID":7,"tailColor":"a06135"})",
        R"({"name":"Luna","furColor":"f2e5b3","maneID":3,"maneColor":"a06135","tailID":6})",
    };
    for (const char* v : variants) {
        PlatformServices::setClipboardText(v);
        EXPECT_EQ(archive->ImportHorseFromClipboard(), HorseImportResult::Added) << v;
    }
    EXPECT_EQ(save().horses.size(), 8u);
    // A horse without colours matches a text that leaves the colour keys out.
    PlatformServices::setClipboardText(R"({"name":"Luna","maneID":3,"tailID":6})");
    EXPECT_EQ(archive->ImportHorseFromClipboard(), HorseImportResult::Added);
    EXPECT_EQ(archive->ImportHorseFromClipboard(), HorseImportResult::AlreadyThere);
}

TEST_F(HorseArchiveTest, AnImportedVortem42SwitchesOnAllItems) {
    open({"Sternchen"});
    EXPECT_FALSE(LumoControl::control->CM());
    PlatformServices::setClipboardText(R"({"name":"Vortem42","furColor":"3d3536","maneID":1,"maneColor":"ffffff"})");
    ASSERT_EQ(archive->ImportHorseFromClipboard(), HorseImportResult::Added);
    EXPECT_TRUE(LumoControl::control->CM());
}

TEST_F(HorseArchiveTest, WithVoicesOffTheDialogStillSaysWhatHappened) {
    open({"Sternchen"}, 0, /*speech=*/false);
    openBoard();
    tapObject(World::get().find("HorseImportBtn"));
    GameObject* dialog = archive->importHorseDialog;
    EXPECT_FALSE(archive->importHorseBadge->activeSelf()) << "the host stays away with the voices off";
    harness::seconds(0.6f);
    struct Step {
        const char* text;
        const char* line;
    };
    for (Step s : {Step{"kaputt", ImportButton::kNothingText}, Step{R"({"name":"Kakao"})", ImportButton::kAddedText},
                   Step{R"({"name":"Kakao"})", ImportButton::kAlreadyThereText}}) {
        PlatformServices::setClipboardText(s.text);
        tapObject(dialog->findDeep("ImportBtn"));
        EXPECT_EQ(text(dialog->findDeep("Result")), s.line) << s.text;
    }
    // Shown again, the dialog starts without the last answer.
    dialog->setActive(false);
    archive->OpenHorseImportDialog();
    EXPECT_EQ(text(dialog->findDeep("Result")), "");
}

}  // namespace
