// The scene "Tournament": the discipline's own background, the active horse's card on the
// left with a button to choose another horse, and on the right the discipline's picture
// over three big difficulty buttons that show one, two or three horseshoes (a padlock while
// locked). After a difficulty the length dialog asks for one, two or three rounds per stage;
// a horse that is not fed or shod well enough gets the dialog that sends it to the feeding
// station or the farrier.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "horse/horse_profile.h"
#include "riding/tournament/tournament_manager.h"
#include "riding/tournament/tournament_scene_parts.h"
#include "ui/button.h"
#include "ui/min_touch_size.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;
namespace tp = tournamentparts;

namespace {

constexpr Vec3 kCardAt{-6.9f, -0.25f, 0};
constexpr float kSelectorX = 5.2f;
constexpr float kDifficultyY = -2.2f;
constexpr float kDifficultyStep = 4.3f;
constexpr int kDialog = 50;  // above the default buttons, below the host badges

const char* const kDifficultyWords[3] = {"leicht", "mittel", "schwer"};
const char* const kLengthWords[3] = {"1 Runde", "2 Runden", "3 Runden"};

GameObject* difficultyButton(World& w, GameObject* parent, int d) {
    const Vec3 at{(d - 1) * kDifficultyStep, kDifficultyY, 0};
    GameObject* b = w.create("DifficultyBtn" + std::to_string(d), parent);
    b->transform().setLocalPosition(at);
    const std::string n = std::to_string(d + 1);
    auto* btn = b->addComponent<TournamentDifficultyBtn>();
    btn->difficulty = d;
    btn->normalBG = scenekit::sprite(w, b, "Normal", "Sprites/UI/tourn_difficulty_" + n, {}, "UI", 20);
    btn->lockedBG = scenekit::sprite(w, b, "Locked", "Sprites/UI/tourn_difficulty_locked_" + n, {}, "UI", 20);
    // An open tile breathes a little, a locked one stands still.
    auto breathe = std::make_shared<AnimClip>();
    breathe->name = "breathe";
    breathe->length = 1.6f;
    breathe->loop = true;
    breathe->track("", AnimProp::ScaleX, {{0, 1}, {0.8f, 1.05f}, {1.6f, 1}});
    breathe->track("", AnimProp::ScaleY, {{0, 1}, {0.8f, 1.05f}, {1.6f, 1}});
    auto ctrl = std::make_shared<AnimatorController>();
    ctrl->addState("breathe", breathe);
    auto* anim = btn->normalBG->addComponent<Animator>();
    anim->controller = ctrl;
    anim->play("breathe", 0.3f * d);
    // The sprite on the button itself only ranks its touches; the pictures are its children.
    auto* r = b->addComponent<SpriteRenderer>();
    r->setSortingLayer("UI");
    r->setSortingOrder(19);
    b->addComponent<BoxCollider2D>()->setSize({3.7f, 3.9f});
    b->addComponent<Button>();
    tp::label(w, b, "Word", kDifficultyWords[d], {0, -2.55f, 0}, 0.62f, 21);
    return b;
}

void buildTournament(World& w) {
    GameObject* camObj = scenekit::camera(w);
    const float halfWidth = camObj->getComponent<Camera>()->halfWidth();

    GameObject* mgrObj = scenekit::sceneManager(w);
    auto* mgr = mgrObj->addComponent<TournamentManager>();

    for (int i = 0; i < 3; ++i) {
        GameObject* bg = scenekit::background(w, std::string("Sprites/Backgrounds/bg_tournament_") + tp::kDisciplineKeys[i]);
        bg->setName(std::string("Background_") + tp::kDisciplineKeys[i]);
        mgr->bgs.push_back(bg);
    }

    // The card and the difficulty panel shrink together on a narrow window.
    const float k = tp::fitScale(halfWidth);
    GameObject* layout = w.create("Layout");
    layout->transform().setLocalScale({k, k, 1});

    // The horse's card and the button that opens the horse list to choose another one.
    GameObject* card = w.instantiate("Prefabs/Horse/HorseProfile", layout);
    if (card) {
        card->transform().setLocalPosition(kCardAt);
        mgr->horseProfile = card;
        // A light board behind the card, so its words read on any background.
        tp::panel(w, card, "Board", {0, -0.35f, 0}, {6.6f, 11.6f}, -2, "Sprites/UI/dialog_panel_s");
        GameObject* other = tp::wordButton(w, card, "ChooseOtherHorseBtn", "Sprites/UI/btn_dialog_blue", "Anderes Pferd",
                                           {0, -5.95f, 0}, {5.4f, 1.75f}, 30);
        other->addComponent<ChooseOtherHorseBtn>();
        other->addComponent<MinTouchSize>();  // the card shrinks on narrow windows
    }

    // The difficulty panel: the discipline's picture, its name and the three buttons.
    GameObject* selector = w.create("DifficultySelector", layout);
    selector->transform().setLocalPosition({kSelectorX, 0, 0});
    mgr->difficultySelector = selector;
    tp::panel(w, selector, "Board", {0, 0.15f, 0}, {13.8f, 12.2f}, 2, "Sprites/UI/dialog_panel_m");
    for (int i = 0; i < 3; ++i) {
        GameObject* pic = scenekit::sprite(w, selector, std::string("Picture_") + tp::kDisciplineKeys[i],
                                           std::string("Sprites/UI/tourn_pic_") + tp::kDisciplineKeys[i], {0, 3.05f, 0},
                                           "UI", 10);
        GameObject* name = tp::label(w, pic, "Name", tp::kDisciplineNames[i], {0, -2.35f, 0}, 0.8f, 12);
        auto* t = name->getComponent<TextRenderer>();
        t->color = Color::white();
        t->outlineColor = tp::ink();
        t->outlineWidth = 0.08f;
        mgr->difficultySelectorImages.push_back(pic);
    }
    mgr->difficultyBtnEasy = difficultyButton(w, selector, 0);
    mgr->difficultyBtnMedium = difficultyButton(w, selector, 1);
    mgr->difficultyBtnHard = difficultyButton(w, selector, 2);

    // The dimming veil behind the dialogs.
    w.instantiate("Prefabs/UI/PinkOfDeath");

    // The length dialog.
    GameObject* length = w.create("LengthDialog");
    mgr->lengthDialog = length;
    GameObject* lp = tp::panel(w, length, "Panel", {0, -0.9f, 0}, {18.5f, 9.6f}, kDialog);
    tp::label(w, lp, "Title", "Wie lang soll jede Etappe sein?", {0.6f, 3.35f, 0}, 0.75f, kDialog + 2);
    for (int l = 0; l < 3; ++l) {
        GameObject* b = tp::pictureButton(w, lp, "LengthBtn" + std::to_string(l),
                                          "Sprites/UI/tourn_length_" + std::to_string(l + 1),
                                          {(l - 1) * 5.4f, -0.2f, 0}, {4.2f, 4.2f}, kDialog + 3);
        b->addComponent<TournamentLengthBtn>()->length = l;
        tp::label(w, b, "Word", kLengthWords[l], {0, -2.55f, 0}, 0.62f, kDialog + 4);
    }
    GameObject* lback = tp::pictureButton(w, lp, "LengthDialogBackBtn", "Sprites/UI/btn_back", {-8.0f, 3.55f, 0},
                                          {1.9f, 1.9f}, kDialog + 5);
    lback->addComponent<LengthDialogBackBtn>();
    mgr->lengthDialogBadge = tp::hostBadge(w, length, "LengthDialogBadge", {-halfWidth + 2.0f, -5.6f, 0});
    length->setActive(false);

    // The dialog for a hungry horse or worn horseshoes.
    GameObject* hungry = w.create("HungryHorseshoeDialog");
    mgr->hungryHorseshoeDialog = hungry;
    GameObject* hp = tp::panel(w, hungry, "Panel", {0, -0.9f, 0}, {18.5f, 9.6f}, kDialog);
    mgr->hungryIcon = scenekit::sprite(w, hp, "HungryIcon", "Sprites/UI/tourn_need_food", {-5.2f, 0.1f, 0}, "UI", kDialog + 2);
    mgr->horseshoeIcon =
        scenekit::sprite(w, hp, "HorseshoeIcon", "Sprites/UI/tourn_need_horseshoe", {-5.2f, 0.1f, 0}, "UI", kDialog + 2);
    mgr->hungryText = tp::label(w, hp, "HungryText", "Dein Pferd hat Hunger!\nAb zum Futterplatz!", {2.4f, 1.4f, 0},
                                0.72f, kDialog + 2, 10.5f);
    mgr->horseshoeText = tp::label(w, hp, "HorseshoeText", "Die Hufeisen sind abgelaufen!\nAb zum Hufschmied!",
                                   {2.4f, 1.4f, 0}, 0.72f, kDialog + 2, 10.5f);
    mgr->hungryBtn = tp::wordButton(w, hp, "GoToFeedingBtn", "Sprites/UI/btn_dialog_green", "Zum Futterplatz",
                                    {2.4f, -1.9f, 0}, {7.6f, 2.0f}, kDialog + 3);
    mgr->hungryBtn->addComponent<GoToFeedingBtn>();
    mgr->horseshoeBtn = tp::wordButton(w, hp, "GoToHorseshoeBtn", "Sprites/UI/btn_dialog_green", "Zum Hufschmied",
                                       {2.4f, -1.9f, 0}, {7.6f, 2.0f}, kDialog + 3);
    mgr->horseshoeBtn->addComponent<GoToHorseshoeBtn>();
    GameObject* hback = tp::pictureButton(w, hp, "HungryDialogBackBtn", "Sprites/UI/btn_back", {-8.0f, 3.55f, 0},
                                          {1.9f, 1.9f}, kDialog + 5);
    hback->addComponent<LengthDialogBackBtn>();
    mgr->hungryHorseshoeDialogBadge = tp::hostBadge(w, hungry, "HungryHorseshoeDialogBadge", {-halfWidth + 2.0f, -5.6f, 0});
    hungry->setActive(false);

    // The guided steps: which difficulty, which length, and the help on the difficulty panel.
    // The host stands at the bottom, right of "Anderes Pferd", and talks along the free strip
    // under the difficulty panel, so her words cover neither that button nor a difficulty.
    constexpr float kOtherHorseBtnHalfWidth = 5.4f / 2, kBadgeRadius = 1.5f;
    const float badgeX = k * (kCardAt.x + kOtherHorseBtnHalfWidth) + 0.15f + kBadgeRadius;
    ExplainBadge* badge = tp::hostBadge(w, nullptr, "TournamentBadge", {badgeX, -5.6f, 0});
    if (badge && badge->captionText && badge->captionText->maxWidth > 0) {
        const float bubbleLeft = badgeX + kBadgeRadius + 0.3f;
        const float room = halfWidth - 0.3f - bubbleLeft - 2 * 0.5f;
        badge->captionText->maxWidth = std::clamp(room, 7.f, badge->captionText->maxWidth);
    }
    const Vec3 sel = selector->transform().localPosition();
    const Vec2 easyAt{k * (sel.x - kDifficultyStep), k * kDifficultyY};
    Tutorial* t0 = tp::tutorial(w, "TournamentTutorial0", badge, "tutorial_05_tournament_difficulty_y");
    t0->segments.push_back({tp::tapHand(w, "DifficultyHand", easyAt, 70), 1.0f, 600.f, nullptr});
    Tutorial* t1 = tp::tutorial(w, "TournamentTutorial1", badge, "tutorial_05_tournament_length_i");
    t1->segments.push_back({tp::tapHand(w, "LengthHand", {-5.4f, -1.1f}, 70), 1.0f, 600.f, nullptr});
    Tutorial* t2 = tp::tutorial(w, "TournamentTutorial2", badge, "tutorial_05_tournament_help_y");
    t2->segments.push_back({tp::tapHand(w, "HelpHand", easyAt, 70), 2.0f, 600.f, nullptr});
    mgr->tutorials = {t0, t1, t2};

    // The horse list, drawn above everything when it slides in; its own tab opens it.
    if (GameObject* a = w.instantiate("Prefabs/Horse/HorseArchive")) {
        mgr->horseArchive = a;
        mgr->chooseHorseBtn = a->findDeep("HorseArchiveBtn");
    }
    w.instantiate("Prefabs/General/DefaultButtons");
}

}  // namespace

LUMO_SCENE("Tournament", buildTournament);
