// The scene "TournamentResult": the prize-giving in front of the discipline's background.
// The place dialog shows the horse's card on the left and in the middle the podium with the
// trophy won, the place and the one or two new accessories, each on a big golden star. The
// level-up dialog shows the card again beside the three ability rows; a tap on a row gives
// the new star to that ability.
#include <algorithm>
#include <string>

#include "core/lumo_control.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "horse/level_bar.h"
#include "riding/tournament/tournament_result.h"
#include "riding/tournament/tournament_scene_parts.h"
#include "ui/button.h"
#include "ui/scene_kit.h"

using namespace eng;
namespace tp = tournamentparts;

namespace {

// Base sorting order of the dialog panels. In the level-up dialog the panel draws at 5, the row
// boards at 7, the title at 8 and the row contents at 9. A value above 10 would put the place
// dialog's panel in front of its podium, whose order is fixed at 10.
constexpr int kPanel = 5;
constexpr float kCardX = -8.7f;
constexpr float kCardScale = 0.85f;

// Gives null when the prefab cannot be created, and the manager's profile field is then null too.
// With the scale applied, the board reaches 6.6 * 0.85 / 2 = 2.8 units right of the card's centre,
// to about -5.9, so it just clears the place panel's left edge at -5.7.
GameObject* card(World& w, GameObject* parent) {
    GameObject* c = w.instantiate("Prefabs/Horse/HorseProfile", parent);
    if (!c) return nullptr;
    c->transform().setLocalPosition({kCardX, 0.45f, 0});
    c->transform().setLocalScale({kCardScale, kCardScale, 1});
    // A light board behind the card, so its words read on any background.
    tp::panel(w, c, "Board", {0, -0.35f, 0}, {6.6f, 11.0f}, -2, "Sprites/UI/dialog_panel_s");
    return c;
}

// A trophy picture: big on the podium, small in the gap the place label leaves for it.
GameObject* trophy(World& w, GameObject* parent, const std::string& name, const std::string& sprite) {
    // Both pictures hang under one object, so the manager needs a single pointer per medal. The
    // scene builder later gives every direct child with a SpriteRenderer the trophy picture of the
    // current discipline, so another sprite added here would be overwritten as well.
    GameObject* t = w.create(name, parent);
    GameObject* big = scenekit::sprite(w, t, "Cup", sprite, {0, 3.75f, 0}, "UI", 14);
    big->transform().setLocalScale({1.35f, 1.35f, 1});
    GameObject* small = scenekit::sprite(w, t, "Icon", sprite, {-1.45f, 0.2f, 0}, "UI", 14);
    small->transform().setLocalScale({0.42f, 0.42f, 1});
    return t;
}

// Returns the star and hands its accessory holder back through item, which must not be null itself
// but receives null when the prefab is unavailable. The holder is a child of the star, so the
// scales multiply: 0.8 * 1.15 = 0.92.
GameObject* rewardStar(World& w, GameObject* parent, const std::string& name, Vec3 at, GameObject** item) {
    GameObject* s = scenekit::sprite(w, parent, name, "Sprites/UI/tourn_reward_star", at, "UI", 12);
    s->transform().setLocalScale({0.8f, 0.8f, 1});
    *item = w.instantiate("Prefabs/HorseCreator/HorseCreatorItem", s);
    if (*item) (*item)->transform().setLocalScale({1.15f, 1.15f, 1});
    return s;
}

// The LevelBar, the Button and the AddNewLevelBtn all sit on the row object, so the whole row is
// the button and the plus is only a picture. Rows are 2.2 high and placed 2.3 apart, which leaves
// a gap of 0.1 between them.
LevelBar* abilityRow(World& w, GameObject* parent, const std::string& name, const std::string& word,
                     const std::string& icon, float y) {
    GameObject* row = tp::panel(w, parent, name, {3.6f, y, 0}, {14.6f, 2.2f}, kPanel + 2, "Sprites/UI/dialog_panel_s");
    scenekit::sprite(w, row, "Icon", icon, {-6.35f, 0, 0}, "UI", kPanel + 4)->transform().setLocalScale({1.45f, 1.45f, 1});
    tp::label(w, row, "Word", word, {-3.4f, 0.02f, 0}, 0.55f, kPanel + 4);
    auto* bar = row->addComponent<LevelBar>();
    bar->notReachedColor = Color::rgb8(217, 210, 202);
    bar->reachedColor = Color::rgb8(255, 210, 63);
    bar->newColor = Color::rgb8(127, 224, 122);
    // The stars are added from left to right, so levels[i] is star i + 1; the first stands at x
    // 0.1, the second at 1.15.
    for (int i = 0; i < LevelBar::kMaxLevel; ++i) {
        GameObject* s = scenekit::sprite(w, row, "Star" + std::to_string(i + 1), "Sprites/UI/star_tint",
                                         {0.1f + 1.05f * i, 0, 0}, "UI", kPanel + 4);
        s->transform().setLocalScale({1.55f, 1.55f, 1});
        bar->levels.push_back(s);
    }
    scenekit::sprite(w, row, "Plus", "Sprites/UI/tourn_plus", {6.35f, 0, 0}, "UI", kPanel + 4);
    row->addComponent<Button>();
    row->addComponent<AddNewLevelBtn>();
    return bar;
}

// The position is set in world space, so the parent's scale must be set before this call; scaling
// the dialog afterwards would pull the button out of its corner. With a half width of 12 it lands
// at x 9.7. Its size still follows the dialog.
GameObject* nextButton(World& w, GameObject* parent, const std::string& name, float halfWidth) {
    GameObject* b = tp::pictureButton(w, parent, name, "Sprites/UI/tourn_btn_next", {}, {2.6f, 2.6f}, 30);
    // In the lower right corner of the window, whatever the dialog's scale.
    b->transform().setPosition({halfWidth - 2.3f, -5.3f, 0});
    return b;
}

// Builds both dialogs in full and stores their parts in the manager. The place dialog holds every
// possible outcome at once: the three trophies share one spot, and the consolation words and the
// no-rewards message overlap the reward stars. Nothing here picks between them, so a new outcome
// needs a manager field through which it can be shown or hidden.
void buildTournamentResult(World& w) {
    GameObject* camObj = scenekit::camera(w);
    const float halfWidth = camObj->getComponent<Camera>()->halfWidth();
    GameObject* mgrObj = scenekit::sceneManager(w);
    auto* mgr = mgrObj->addComponent<TrournamentResultManager>();
    // Filled in the order of kDisciplineKeys, so the index in bgs is the discipline.
    for (int i = 0; i < 3; ++i) {
        GameObject* bg = scenekit::background(w, std::string("Sprites/Backgrounds/bg_tournament_") + tp::kDisciplineKeys[i]);
        bg->setName(std::string("Background_") + tp::kDisciplineKeys[i]);
        mgr->bgs.push_back(bg);
    }

    // ---- the place dialog
    // The dialogs shrink to fit a narrow window.
    const float k = tp::fitScale(halfWidth);
    GameObject* place = w.create("PlaceDialog");
    place->transform().setLocalScale({k, k, 1});
    mgr->placeDialog = place;
    tp::panel(w, place, "Panel", {0, 0.2f, 0}, {11.4f, 14.2f}, kPanel, "Sprites/UI/dialog_panel_l");
    mgr->placeHorseProfile = card(w, place);
    GameObject* middle = w.create("Middle", place);
    middle->transform().setLocalPosition({0, 0, 0});
    mgr->podium = scenekit::sprite(w, middle, "Podium", "Sprites/UI/tourn_podium", {0, 1.55f, 0}, "UI", 10);
    // The first discipline only provides initial pictures; the block further down replaces them
    // for every discipline, this one included.
    const std::string disc = tp::kDisciplineKeys[0];
    mgr->gold = trophy(w, middle, "Gold", "Sprites/UI/trophy_" + disc + "_gold");
    mgr->silver = trophy(w, middle, "Silver", "Sprites/UI/trophy_" + disc + "_silver");
    mgr->bronze = trophy(w, middle, "Bronze", "Sprites/UI/trophy_" + disc + "_bronze");
    mgr->placeLabel = tp::label(w, middle, "PlaceLabel", "", {0, 0.2f, 0}, 0.95f, 15);
    mgr->winMessage = tp::label(w, middle, "WinMessage", "Das hast du gewonnen:", {0, -1.0f, 0}, 0.6f, 15);
    mgr->star = rewardStar(w, middle, "Star", {-2.4f, -3.05f, 0}, &mgr->item);
    mgr->secondStar = rewardStar(w, middle, "SecondStar", {2.4f, -3.05f, 0}, &mgr->secondItem);
    mgr->noRewardsMessage = tp::label(w, middle, "NoRewardsMessage",
                                      "Du hast schon alle Sachen gewonnen,\ndie es gibt. Super!", {0, -2.6f, 0}, 0.58f, 15);
    mgr->consolationMessage = w.create("ConsolationMessage", middle);
    scenekit::sprite(w, mgr->consolationMessage, "Rosette", "Sprites/UI/tourn_rosette", {0, 2.9f, 0}, "UI", 14);
    tp::label(w, mgr->consolationMessage, "Words", "Toll geritten!\nBeim nächsten Mal\nklappt es bestimmt.",
              {0, -2.3f, 0}, 0.6f, 15);
    GameObject* go = nextButton(w, place, "PlaceContinueBtn", halfWidth);
    go->addComponent<PlaceContinueBtn>();

    // The trophies in the discipline's own form.
    {
        auto* c = LumoControl::control;
        // Without a control object the first discipline is used. The clamp keeps the index inside
        // the three keys, so a value of 5 would become 2.
        const int d = c ? std::clamp(c->tournament, 0, 2) : 0;
        const char* medals[] = {"gold", "silver", "bronze"};
        // Must stay in the same order as medals, because m picks from both.
        GameObject* cups[] = {mgr->gold, mgr->silver, mgr->bronze};
        for (int m = 0; m < 3; ++m)
            for (GameObject* part : cups[m]->children())
                if (auto* r = part->getComponent<SpriteRenderer>())
                    r->setSprite(Resources::get().sprite(std::string("Sprites/UI/trophy_") + tp::kDisciplineKeys[d] + "_" +
                                                         medals[m] + "-half"));
    }

    // ---- the level-up dialog
    GameObject* up = w.create("LevelUpDialog");
    up->transform().setLocalScale({k, k, 1});
    mgr->levelUpDialog = up;
    tp::panel(w, up, "Panel", {3.6f, 0.2f, 0}, {16.6f, 14.2f}, kPanel, "Sprites/UI/dialog_panel_l");
    mgr->levelUpHorseProfile = card(w, up);
    tp::label(w, up, "Title", "Neue Stufe!", {2.2f, 5.35f, 0}, 0.95f, kPanel + 3);
    GameObject* rosette = scenekit::sprite(w, up, "LevelBadge", "Sprites/UI/level_badge", {6.6f, 5.25f, 0}, "UI", kPanel + 3);
    rosette->transform().setLocalScale({1.5f, 1.5f, 1});
    // Empty until a level is filled in. As a child of the badge it grows with it, from 0.5 to
    // 0.75.
    mgr->level = scenekit::text(w, rosette, "Level", "", {0, 0.02f, 0}, 0.5f, "UI", kPanel + 4);
    tp::label(w, up, "Hint", "Tippe auf eine Reihe und schenke\ndeinem Pferd einen Stern!", {3.6f, 3.35f, 0}, 0.52f,
              kPanel + 3);
    mgr->staminaLevelBar = abilityRow(w, up, "StaminaLevelBar", "Ausdauer", "Sprites/UI/icon_stamina", 1.25f);
    mgr->jumpingLevelBar = abilityRow(w, up, "JumpingLevelBar", "Sprung", "Sprites/UI/icon_jumping", -1.05f);
    mgr->speedLevelBar = abilityRow(w, up, "SpeedLevelBar", "Geschwindigkeit", "Sprites/UI/icon_speed", -3.35f);
    mgr->levelUpContinueBtn = nextButton(w, up, "LevelUpContinueBtn", halfWidth);
    mgr->levelUpContinueBtn->addComponent<LevelUpContinueBtn>();
    // Created at the dialog's origin, because the star it belongs to is not known until a row has
    // been chosen.
    mgr->levelSparkle = tp::sparkle(w, up, "LevelSparkle", {})->gameObject();
    // Only this dialog is switched off here, once its contents are in place; the place dialog
    // comes first.
    up->setActive(false);

    mgr->celebration = tp::celebration(w, "Celebration", halfWidth + 1);
    // The badge has no parent, so it neither shrinks with the dialogs nor disappears when one is
    // hidden.
    mgr->placeBadge = tp::hostBadge(w, nullptr, "PlaceBadge", {-halfWidth + 2.0f, -5.6f, 0});
    w.instantiate("Prefabs/UI/PinkOfDeath");
    w.instantiate("Prefabs/General/DefaultButtons");
}

}  // namespace

LUMO_SCENE("TournamentResult", buildTournamentResult);
