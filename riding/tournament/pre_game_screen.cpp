/*
 * Builds the screen shown before a stage and fills it from the tournament choices kept in
 * LumoControl. The scene builder creates the objects and hands them to the manager's fields; the
 * manager's start then sets texts, stars and icons and lets the host speak. The builder therefore
 * leaves the labels empty and makes all three icons and all six stars. Discipline, difficulty and
 * stage must be stored before the scene loads, because they are read once. The continue button
 * marks the horse box setup and passes this scene's name along.
 */
#include "riding/tournament/pre_game_screen.h"

#include <algorithm>

#include "ads/ad_placements.h"
#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "riding/tournament/tournament_scene_parts.h"
#include "ui/scene_kit.h"

using namespace eng;
namespace tp = tournamentparts;

// Indexed by discipline, then by stage, both from 0. The rows must keep the order of the icons and
// of kDisciplineKeys, or name and picture would disagree.
const std::array<std::array<const char*, 3>, 3> PreGameScreenManager::trackNames = {{
    {"Wettreiten - Etappe 1", "Wettreiten - Etappe 2", "Wettreiten - Etappe 3"},
    {"Geländereiten - Etappe 1", "Geländereiten - Etappe 2", "Geländereiten - Etappe 3"},
    {"Springreiten - Etappe 1", "Springreiten - Etappe 2", "Springreiten - Etappe 3"},
}};

// Any value other than 1 or 2 reads as easy.
std::string PreGameScreenManager::DifficultyText(int difficulty) {
    if (difficulty == 1) return "Schwierigkeit: mittel";
    if (difficulty == 2) return "Schwierigkeit: schwer";
    return "Schwierigkeit: leicht";
}

std::string PreGameScreenManager::TrackNumberText(int stage) { return std::to_string(stage + 1) + " von 3"; }

namespace {
// A missing object or one without a text is skipped, so a partly built screen still starts.
void setText(GameObject* o, const std::string& s) {
    if (auto* t = o ? o->getComponent<TextRenderer>() : nullptr) t->setText(s);
}
}  // namespace

void PreGameScreenManager::start() {
    auto* c = LumoControl::control;
    const int discipline = c ? c->tournament : 0;
    const int difficulty = c ? c->tournamentDifficulty : 0;
    const int stage = c ? c->tournamentCurrentTrack : 0;
    setText(difficultyText, DifficultyText(difficulty));
    // Star i is lit from difficulty i upwards: difficulty 1 lights stars 0 and 1, which makes two
    // on each side.
    for (auto* stars : {&leftStars, &rightStars})
        for (size_t i = 0; i < stars->size(); ++i)
            if ((*stars)[i]) (*stars)[i]->setActive(difficulty >= static_cast<int>(i));
    for (size_t i = 0; i < icons.size(); ++i)
        if (icons[i]) icons[i]->setActive(static_cast<int>(i) == discipline);
    // A value outside the table (never set by the game) shows the nearest stage.
    const int d = std::clamp(discipline, 0, 2), s = std::clamp(stage, 0, 2);
    setText(nameLabel, trackNames[d][s]);
    setText(trackNumber, TrackNumberText(stage));
    // Before the second stage an interstitial may come (only where the ads' rules allow it).
    if (stage == 1) adplacements::ShowInterstitialIfAllowed();
    // The clamped stage goes in, so the clip name stays within lap01 to lap03.
    startRoutine(announce(s));
}

Routine PreGameScreenManager::announce(int stage) {
    // Lets the scene's objects get through their first frames before the host is asked to talk.
    // Stage 1 then gives the clips lap02_y and lap02_i.
    co_await waitFrames(2);
    if (!explainBadge) co_return;
    const std::string clip = "lap0" + std::to_string(stage + 1);
    explainBadge->talk(std::vector<std::string>{clip + "_y", clip + "_i"}, gameObject(), false);
}

PreGameScreenContinueBtn::PreGameScreenContinueBtn() {
    on("ButtonPressed", [this] {
        // Set before the scene change, so the horse box finds it when it opens.
        if (auto* c = LumoControl::control) c->horseBoxSetup = 1;
        sceneflow::changeScene("HorseBox", true, world().activeSceneName());
    });
}

// ---- the scene -------------------------------------------------------------------------

namespace {

void buildPreGameScreen(World& w) {
    GameObject* camObj = scenekit::camera(w);
    // The corner items are placed from the camera's half width, so they keep their distance to the
    // edge on wide and narrow screens.
    const float halfWidth = camObj->getComponent<Camera>()->halfWidth();
    GameObject* mgrObj = scenekit::sceneManager(w);
    auto* mgr = mgrObj->addComponent<PreGameScreenManager>();
    auto* c = LumoControl::control;
    // Clamped here as well, because it indexes the key table directly.
    const int discipline = c ? std::clamp(c->tournament, 0, 2) : 0;
    scenekit::background(w, std::string("Sprites/Backgrounds/bg_tournament_") + tp::kDisciplineKeys[discipline]);

    // A big sign in the middle: the discipline's picture above the stage's name, the stars
    // of the difficulty and the stage count.
    GameObject* sign = tp::panel(w, nullptr, "Sign", {0, 0.1f, 0}, {17.0f, 12.4f}, 5, "Sprites/UI/dialog_panel_l");
    // All three pictures lie on the same spot until start leaves one shown. The order they are
    // pushed in is the discipline number.
    for (int i = 0; i < 3; ++i)
        mgr->icons.push_back(scenekit::sprite(w, sign, std::string("Icon_") + tp::kDisciplineKeys[i],
                                              std::string("Sprites/UI/tourn_pic_") + tp::kDisciplineKeys[i],
                                              {0, 2.85f, 0}, "UI", 10));
    mgr->nameLabel = tp::label(w, sign, "NameLabel", "", {0, -0.35f, 0}, 0.9f, 12);
    mgr->difficultyText = tp::label(w, sign, "DifficultyText", "", {0, -1.85f, 0}, 0.7f, 12);
    // Star 0 is nearest the text: the left ones stand at -4.9, -6.0 and -7.1, the right ones
    // mirror them. An easy stage thus shows the inner pair.
    for (int i = 0; i < 3; ++i) {
        GameObject* l = scenekit::sprite(w, sign, "LeftStar" + std::to_string(i), "Sprites/UI/star_filled",
                                         {-4.9f - 1.1f * i, -1.85f, 0}, "UI", 12);
        GameObject* r = scenekit::sprite(w, sign, "RightStar" + std::to_string(i), "Sprites/UI/star_filled",
                                         {4.9f + 1.1f * i, -1.85f, 0}, "UI", 12);
        for (GameObject* o : {l, r}) o->transform().setLocalScale({1.7f, 1.7f, 1});
        mgr->leftStars.push_back(l);
        mgr->rightStars.push_back(r);
    }
    GameObject* stage = scenekit::sprite(w, sign, "StageBadge", "Sprites/UI/btn_dialog_green", {0, -3.75f, 0}, "UI", 11);
    if (auto* r = stage->getComponent<SpriteRenderer>()) {
        // Sliced drawing lets the button picture take the badge's size without stretching its
        // borders.
        r->drawMode = SpriteRenderer::DrawMode::Sliced;
        r->size = {4.4f, 1.6f};
    }
    mgr->trackNumber = scenekit::text(w, sign, "TrackNumber", "", {0, -3.7f, 0}, 0.75f, "UI", 13);
    mgr->trackNumber->getComponent<TextRenderer>()->color = Color::white();

    // Continue: a big green arrow at the lower right.
    GameObject* go = tp::pictureButton(w, nullptr, "PreGameScreenContinueBtn", "Sprites/UI/tourn_btn_next",
                                       {halfWidth - 2.3f, -5.3f, 0}, {2.6f, 2.6f}, 30);
    go->addComponent<PreGameScreenContinueBtn>();
    auto pulse = std::make_shared<AnimClip>();
    pulse->name = "pulse";
    pulse->length = 1.2f;
    pulse->loop = true;
    // The empty path means the button itself. It grows by 8 percent until 0.6 s and is back at 1
    // at the end, so the loop is smooth.
    pulse->track("", AnimProp::ScaleX, {{0, 1}, {0.6f, 1.08f}, {1.2f, 1}});
    pulse->track("", AnimProp::ScaleY, {{0, 1}, {0.6f, 1.08f}, {1.2f, 1}});
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->addState("pulse", pulse);
    go->addComponent<Animator>()->controller = ctrl;

    mgr->explainBadge = tp::hostBadge(w, nullptr, "PreGameBadge", {-halfWidth + 2.0f, -5.6f, 0});
    w.instantiate("Prefabs/UI/PinkOfDeath");
    w.instantiate("Prefabs/General/DefaultButtons");
}

}  // namespace

// The name has to match the one StartTournament changes to.
LUMO_SCENE("PreGameScreen", buildPreGameScreen);
