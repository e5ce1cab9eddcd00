/*
 * Builds the title scene and runs its start sequence. buildIntro() creates the controller, the ads
 * manager, the title art, the badge and four hidden dialogs, and hands the dialogs to
 * IntroManager. Its start() checks the content and lets the badge talk; the end of the talk, or
 * silence, starts the nextScreen() coroutine. That one waits for the controller, then either stops
 * at a dialog or changes the scene. Buttons answer through callbacks or through the `adInfoSeen`
 * flag, which the coroutine polls.
 */
#include "core/intro_manager.h"

#include <filesystem>
#include <fstream>

#include "core/content_check.h"
#include "core/lumo_control.h"
#include "core/intro_title_motion.h"
#include "core/scene_flow.h"
#include "horse/horse.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "ui/button.h"
#include "ui/pink_of_death.h"
#include "ui/scene_kit.h"

using namespace eng;
namespace fs = std::filesystem;

IntroManager::IntroManager() {
    on("BadgeFinishedTalking", [this] { startNextScreen(); });
}

// Can be called repeatedly: ContentCheck::start() returns at once for a folder it already knows,
// so later calls just read the current state. Checking counts as present, so true does not mean
// that the hashes have passed.
bool IntroManager::contentPresent() {
    ContentCheck::start(Resources::get().contentDir());
    return ContentCheck::state() != ContentCheck::State::Damaged;
}

void IntroManager::showContentMissing() {
    // update() calls this on every frame while the state is Damaged; the test on the panel keeps
    // the log to one line.
    if (OBBInfo && !OBBInfo->activeSelf()) {
        eng::log("The game's content is missing or damaged: " + ContentCheck::problem() + ". Run \"make play\" to rebuild it.");
        OBBInfo->setActive(true);
    }
}

void IntroManager::update() {
    // The hashes are compared on a worker thread: damage found while the intro still runs
    // stops it here, with the panel.
    if (ContentCheck::state() == ContentCheck::State::Damaged) showContentMissing();
}

void IntroManager::start() {
    // On damage the coroutine is not started, so the intro stays on the panel.
    if (!contentPresent()) {
        showContentMissing();
        return;
    }
    if (helpBadge) {
        helpBadge->talk(std::vector<std::string>{"app_name_nr01_y", "app_name_nr02_yi", "app_name_nr02_i"},
                        gameObject(), true);
        // Silent hosts (speech off after the tour's ninth step): go on at once.
        if (!helpBadge->talking) startNextScreen();
    } else {
        startNextScreen();
    }
}

void IntroManager::startNextScreen() {
    // The badge's message and the direct calls in start() can both arrive here; a second coroutine
    // would change the scene twice.
    if (nextStarted_) return;
    nextStarted_ = true;
    startRoutine(nextScreen());
}

// The order of the checks matters. With another copy open, or after a failed load, LumoControl's
// constructor leaves `saveData` null, so both cases must end the coroutine before `saveData` is
// read below.
Routine IntroManager::nextScreen() {
    co_await waitUntil([] { return LumoControl::Initialized(); });
    if (LumoControl::AlreadyOpen()) {
        if (AlreadyOpenInfo) AlreadyOpenInfo->setActive(true);
        co_return;
    }
    if (LumoControl::LoadError()) {
        if (LoadErrorInfo) LoadErrorInfo->setActive(true);
        co_return;
    }
    // Asked again because the worker has been hashing while the badge talked.
    if (!contentPresent()) {
        showContentMissing();
        co_return;
    }
    LumoControl* control = LumoControl::control;
    if (control->saveData->tutorialState == 0) {
        if (AdInfo) AdInfo->setActive(true);
        // AdButtonConfirm sets this flag and sends "Initialize" itself, so this branch does not
        // send it.
        co_await waitUntil([control] { return control->adInfoSeen; });
        if (AdInfo) AdInfo->setActive(false);
    } else if (GameObject* ads = world().findWithTag("AdsManager")) {
        ads->sendMessage("Initialize", {}, false);
    }
    // Damage can also turn up during the waits above. The panel that update() opens does not stop
    // this coroutine, hence the test before the scene change.
    co_await waitSeconds(0.3);
    if (ContentCheck::state() == ContentCheck::State::Damaged) co_return;  // the panel is up
    // A state of 0 leads to "Welcome", others to "Map". After an accepted load error the state is
    // 11 and `generateFallbackHorse` is set, so "Map" is chosen first and then replaced by
    // "HorseCreator", with "Map" as the previous scene.
    control->sceneToLoad = control->saveData->tutorialState == 0 ? "Welcome" : "Map";
    if (control->generateFallbackHorse) {
        control->previousScene = "Map";
        control->sceneToLoad = "HorseCreator";
    }
    sceneflow::changeScene(control->sceneToLoad, true);
}

// CreateFallbackSaveState() clears the load error and must run first, or the new coroutine would
// open this dialog again. The coroutine is started directly because `nextStarted_` is already true
// and startNextScreen() would do nothing.
void IntroManager::OnLoadErrorAccepted() {
    if (LoadErrorInfo) LoadErrorInfo->setActive(false);
    if (LumoControl::control) LumoControl::control->CreateFallbackSaveState();
    startRoutine(nextScreen());
}

// Leaves the old save where it is: moving it aside is part of CreateFallbackSaveState(), which is
// not called here.
void IntroManager::OnLoadErrorDecline() { PlatformServices::quit(); }

// The handler looks up `onConfirm` at the press, so it can be assigned after construction, as
// buildIntro() does. Calling an empty std::function would throw, hence the test.
SaveErrorButtonConfirm::SaveErrorButtonConfirm() {
    on("ButtonPressed", [this] {
        if (onConfirm) onConfirm();
    });
}

SaveErrorButtonDecline::SaveErrorButtonDecline() {
    on("ButtonPressed", [this] {
        if (onDecline) onDecline();
    });
}

AdButtonConfirm::AdButtonConfirm() {
    on("ButtonPressed", [] {
        // Releases the coroutine waiting in nextScreen(), which then hides the dialog.
        if (LumoControl::control) LumoControl::control->adInfoSeen = true;
        if (GameObject* ads = World::get().findWithTag("AdsManager")) ads->sendMessage("Initialize", {}, false);
    });
}

// Also used for the single button of the already-open dialog.
AdButtonDeny::AdButtonDeny() {
    on("ButtonPressed", [] { PlatformServices::quit(); });
}

// ---- the intro scene ---------------------------------------------------------

namespace {

// A dialog: a pink veil, a panel, a title, a body text and up to two buttons.
struct Dialog {
    GameObject* root;
    // Both buttons stay null when their label is empty, so a caller may add components only to
    // those it gave a label.
    GameObject* confirm = nullptr;
    GameObject* decline = nullptr;
};

// Returns the dialog hidden and its buttons without any action; the caller adds the components
// that react to a press.
Dialog makeDialog(World& w, const std::string& name, const std::string& title, const std::string& body,
                  const std::string& yes, const std::string& no) {
    Dialog d;
    d.root = w.create(name);
    GameObject* veil = scenekit::sprite(w, d.root, "Veil", "Sprites/UI/pod_square", {0, 0, 0}, "UI", 0);
    auto* vr = veil->getComponent<SpriteRenderer>();
    vr->setColor(Color::rgb8(255, 170, 210, 170));
    veil->transform().setLocalScale({80, 40, 1});
    // Without buttons the panel ends below the text instead of leaving an empty half.
    const bool buttons = !yes.empty() || !no.empty();
    GameObject* panel = scenekit::sprite(w, d.root, "Panel", "Sprites/UI/dialog_panel_l",
                                         {0, buttons ? 0.2f : 1.9f, 0}, "UI", 1);
    auto* pr = panel->getComponent<SpriteRenderer>();
    pr->drawMode = SpriteRenderer::DrawMode::Sliced;
    // The two heights go with the two positions above so that the top edge stays put: 0.2 + 11 / 2
    // and 1.9 + 7.6 / 2 are both 5.7. Change one and the title no longer sits at the same distance
    // from the edge.
    pr->size = {19.f, buttons ? 11.f : 7.6f};
    auto* t = scenekit::text(w, d.root, "Title", title, {0, 4.1f, 0}, 1.0f, "UI", 5)->getComponent<TextRenderer>();
    t->color = Color::rgb8(200, 70, 120);
    auto* b = scenekit::text(w, d.root, "Body", body, {0, 1.0f, 0}, 0.62f, "UI", 5)->getComponent<TextRenderer>();
    b->maxWidth = 17.2f;
    b->lineSpacing = 1.15f;
    // A lone confirm button sits in the middle at x = 0; with a decline button they move to 3.8
    // and -3.8.
    const bool two = !no.empty();
    if (!yes.empty())
        d.confirm = scenekit::labelButton(w, d.root, "Confirm", "Sprites/UI/btn_dialog_green", yes,
                                          {two ? 3.8f : 0.f, -3.4f, 0}, "UI", 6, 0.68f);
    if (two)
        d.decline = scenekit::labelButton(w, d.root, "Decline", "Sprites/UI/btn_dialog_red", no, {-3.8f, -3.4f, 0},
                                          "UI", 6, 0.68f);
    d.root->setActive(false);
    return d;
}

// Running this again creates another LumoControl, which finds the place taken and destroys its own
// object in awake().
void buildIntro(World& w) {
    // The controller lives here and survives every scene change.
    w.create("LumoControl")->addComponent<LumoControl>();
    // So does the ads manager; it starts the ads only once the grown-up has read the notice.
    w.instantiate("Prefabs/General/AdsManager");
    scenekit::camera(w);
    GameObject* mgrObj = scenekit::sceneManager(w, "IntroManager");
    auto* mgr = mgrObj->addComponent<IntroManager>();
    scenekit::background(w, "Sprites/Backgrounds/bg_intro");
    auto* title = scenekit::text(w, nullptr, "GameTitle", "Lumo", {0, 4.6f, 0}, 2.4f, "Default", 10)
                      ->getComponent<TextRenderer>();
    title->color = Color::rgb8(255, 255, 255);
    title->outlineColor = Color::rgb8(160, 60, 100);
    title->outlineWidth = 0.12f;
    auto* sub = scenekit::text(w, nullptr, "GameSubtitle", "Das Pferdespiel mit Yola und Ilvy", {0, 2.7f, 0}, 0.9f,
                               "Default", 10)
                    ->getComponent<TextRenderer>();
    sub->color = Color::rgb8(255, 255, 255);
    sub->outlineColor = Color::rgb8(160, 60, 100);
    sub->outlineWidth = 0.06f;

    // The logo drops in, the subtitle follows, and a horse trots across the meadow.
    auto* motion = mgrObj->addComponent<IntroTitleMotion>();
    // The motion scales the logo's whole object but fades the subtitle through its renderer, so it
    // gets one of each. The subtitle's colours are set before this because the motion's start()
    // takes them as the end of the fade.
    motion->title = w.find("GameTitle");
    motion->subtitle = sub;
    if (GameObject* horse = w.instantiate("Prefabs/Horse/Horse")) {
        horse->setName("TitleHorse");
        horse->transform().setLocalScale({0.42f, 0.42f, 1});
        auto info = std::make_shared<HorseInfo>();
        info->furColor = "C68642";
        info->maneColor = "FFF3D6";
        info->tailColor = "FFF3D6";
        info->maneID = 3;
        info->tailID = 2;
        if (auto* h = horse->getComponent<Horse>()) {
            h->setHorseInfo(info);
            h->DisableCollider();
        }
        motion->horse = horse;
    }

    GameObject* badge = w.instantiate("Prefabs/UI/ExplainBadge");
    // Without the badge `helpBadge` stays null and start() goes straight to the next screen.
    if (badge) {
        badge->transform().setLocalPosition({-10.5f, -5.2f, 0});
        mgr->helpBadge = badge->getComponent<ExplainBadge>();
    }

    Dialog ad = makeDialog(
        w, "AdInfo", "Liebe Eltern",
        "Dieses Spiel ist kostenlos und zeigt deshalb Werbung.\n"
        "Wir fordern sie ausdrücklich als Werbung für Kinder an:\n"
        "ohne personalisierte Anzeigen und ohne Nutzerprofile.\n"
        "Werbung erscheint erst nach der Einführung ins Spiel.",
        "Verstanden", "Beenden");
    ad.confirm->addComponent<AdButtonConfirm>();
    ad.decline->addComponent<AdButtonDeny>();
    mgr->AdInfo = ad.root;

    Dialog err = makeDialog(w, "LoadErrorInfo", "Oh nein!",
                            "Dein Spielstand konnte leider nicht geladen werden.\n"
                            "Möchtest du ein neues Spiel beginnen?\n"
                            "Du bekommst dafür ein starkes Pferd zum Start.\n"
                            "Der alte Spielstand bleibt als Kopie erhalten.",
                            "Neues Spiel", "Beenden");
    err.confirm->addComponent<SaveErrorButtonConfirm>()->onConfirm = [mgr] { mgr->OnLoadErrorAccepted(); };
    err.decline->addComponent<SaveErrorButtonDecline>()->onDecline = [mgr] { mgr->OnLoadErrorDecline(); };
    mgr->LoadErrorInfo = err.root;

    Dialog open = makeDialog(w, "AlreadyOpenInfo", "Schon geöffnet",
                             "Das Spiel ist schon geöffnet.\n"
                             "Bitte spiele in dem anderen Fenster weiter.",
                             "Beenden", "");
    open.confirm->addComponent<AdButtonDeny>();
    mgr->AlreadyOpenInfo = open.root;

    // No buttons, so there is nothing to wire. ContentCheck does not check the same folder twice
    // in one process, so a repair is noticed only after a restart.
    Dialog obb = makeDialog(w, "OBBInfo", "Spielinhalte fehlen",
                            "Die Bilder und Stimmen des Spiels fehlen oder sind beschädigt.\n"
                            "Bitte erzeugen Sie sie neu: im Ordner des Spiels\n"
                            "„make play“ ausführen.",
                            "", "");
    mgr->OBBInfo = obb.root;
}

}  // namespace
// lumoGameSetup() compares the first scene with this name and then leaves the controller, the ads
// manager and the content check to the intro.
LUMO_SCENE("Intro", buildIntro);
