// The scene "TrophyRoom": a warm hall with a wooden shelf of three boards, one board per
// difficulty (marked with one, two or three horseshoes) and on each bronze, silver and gold.
// The tabs above the shelf show the three disciplines' signs; the horse's card stands on the
// left, the discipline's name on a banner over the shelf.
#include <string>

#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "guidance/tutorial.h"
#include "riding/tournament/tournament_scene_parts.h"
#include "trophies/trophy_room_manager.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;
namespace tp = tournamentparts;

namespace {

constexpr float kShelfX = 3.0f;
constexpr float kRowY[3] = {0.85f, -2.35f, -5.55f};  // easy, medium, hard
constexpr float kMedalStep = 3.7f;

// One trophy: the cup, its counter badge at the upper right and the label in the badge.
GameObject* trophy(World& w, GameObject* row, int medal, int difficulty) {
    const char* names[] = {"Bronze", "Silver", "Gold"};
    GameObject* cup = scenekit::sprite(w, row, std::string("Trophy") + names[medal] + std::to_string(difficulty),
                                       TrophyRoomManager::trophySprite(0, medal), {(medal - 1) * kMedalStep, 1.25f, 0},
                                       "Default", 20);
    GameObject* badge = scenekit::sprite(w, cup, "CountBadge", "Sprites/UI/count_badge", {0.95f, 0.95f, 0}, "Default", 22);
    GameObject* count = scenekit::text(w, badge, "Count", "0x", {0, 0.03f, 0}, 0.42f, "Default", 23);
    count->getComponent<TextRenderer>()->color = Color::white();
    return count;
}

void buildTrophyRoom(World& w) {
    GameObject* camObj = scenekit::camera(w);
    const float halfWidth = camObj->getComponent<Camera>()->halfWidth();
    scenekit::background(w, "Sprites/Backgrounds/bg_trophy_room");

    GameObject* mgrObj = scenekit::sceneManager(w);
    auto* tabs = mgrObj->addComponent<TabManager>();
    tabs->selectedTabIndex = 0;
    auto* mgr = mgrObj->addComponent<TrophyRoomManager>();

    // The card, the shelf and the tabs shrink together on a narrow window.
    const float k = tp::fitScale(halfWidth);
    GameObject* hall = w.create("Hall");
    hall->transform().setLocalScale({k, k, 1});

    GameObject* card = w.instantiate("Prefabs/Horse/HorseProfile", hall);
    if (card) {
        card->transform().setLocalPosition({-9.1f, -0.7f, 0});
        card->transform().setLocalScale({0.9f, 0.9f, 1});
        mgr->horseProfile = card;
    }

    GameObject* shelf = w.create("Shelf", hall);
    shelf->transform().setLocalPosition({kShelfX, 0, 0});
    GameObject* banner = scenekit::sprite(w, shelf, "NameBanner", "Sprites/Map/label_banner", {0, 4.3f, 0}, "Default", 10);
    if (auto* r = banner->getComponent<SpriteRenderer>()) {
        r->drawMode = SpriteRenderer::DrawMode::Sliced;
        r->size = {8.0f, 1.3f};
    }
    mgr->tournamentName = tp::label(w, banner, "TournamentName", "", {0, 0.05f, 0}, 0.75f, 11);
    mgr->tournamentName->getComponent<TextRenderer>()->setSortingLayer("Default");

    std::array<GameObject*, 3>* rows[] = {&mgr->trophiesEasy, &mgr->trophiesMedium, &mgr->trophiesHard};
    for (int d = 0; d < 3; ++d) {
        GameObject* row = w.create("Row" + std::to_string(d), shelf);
        row->transform().setLocalPosition({0, kRowY[d], 0});
        GameObject* board = scenekit::sprite(w, row, "Board", "Sprites/UI/tourn_shelf", {0, 0, 0}, "Default", 15);
        if (auto* r = board->getComponent<SpriteRenderer>()) {
            r->drawMode = SpriteRenderer::DrawMode::Sliced;
            r->size = {13.6f, 0.8f};
        }
        scenekit::sprite(w, row, "Difficulty", "Sprites/UI/tourn_level_" + std::to_string(d + 1),
                         {-6.35f, 1.0f, 0}, "Default", 16);
        for (int m = 0; m < 3; ++m) (*rows[d])[m] = trophy(w, row, m, d);
    }

    // The three tabs over the shelf, one sign per discipline.
    for (int i = 0; i < 3; ++i) {
        GameObject* t = w.create(std::string("Tab_") + tp::kDisciplineKeys[i], hall);
        t->transform().setLocalPosition({kShelfX + (i - 1) * 3.3f, 6.2f, 0});
        auto* col = t->addComponent<BoxCollider2D>();
        col->setSize({3.2f, 2.3f});  // a little larger than the sign, for small fingers
        auto* tab = t->addComponent<Tab>();
        tab->tabIndex = i;
        tab->tabManager = mgrObj;
        // Only the middle of the hall moves with the window, so the tabs keep their place.
        tab->correctX = false;
        const std::string base = std::string("Sprites/UI/tourn_tab_") + tp::kDisciplineKeys[i];
        tab->tabBackground = scenekit::sprite(w, t, "Off", base + "_off", {}, "UI", 2);
        tab->selectedTabBackground = scenekit::sprite(w, t, "On", base + "_on", {}, "UI", 3);
        tabs->addTab(tab);
    }

    // A little glitter drifts over the shelf, so the hall feels alive.
    if (ParticleSystem* glitter = tp::sparkle(w, shelf, "Glitter", {0, -2.0f, 0})) {
        glitter->areaExtents = {6.5f, 4.0f};
        glitter->rate = 3.f;
        glitter->lifetime = 1.6f;
        glitter->startSize = 0.45f;
        glitter->speedRange = {0.1f, 0.4f};
        glitter->startColor = {1, 1, 1, 0.9f};
        glitter->sortingLayer = "Default";
        glitter->sortingOrder = 30;
        glitter->playOnAwake = true;
    }

    ExplainBadge* badge = tp::hostBadge(w, nullptr, "TrophyRoomBadge", {-halfWidth + 2.0f, -5.6f, 0});
    Tutorial* tut = tp::tutorial(w, "TrophyRoomTutorial", badge, "tutorial_09_trophyroom_i");
    tut->segments.push_back({tp::tapHand(w, "TrophyTabHand", {k * (kShelfX + 3.3f), k * 6.1f}, 70), 3.0f, 600.f, nullptr});
    mgr->tutorial = tut;

    w.instantiate("Prefabs/UI/PinkOfDeath");
    w.instantiate("Prefabs/General/DefaultButtons");
}

}  // namespace

LUMO_SCENE("TrophyRoom", buildTrophyRoom);
