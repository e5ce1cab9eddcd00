/*
 * Runs a catching game from its start to the end dialog and back into a new round. StartGame()
 * launches one routine that rains items and one that counts the clock down; GameOver() stops both
 * and books the barrel's counts into the save. Meanwhile update() reads the input and
 * fixedUpdate() uses it to move the cart, its load and the camera. The same code serves both
 * games, with isHorseShoeGame choosing the speech, the badge counter and the horse's status.
 */
#include "powerstation/food_station_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/ad_placements.h"
#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/renderers.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "horse/horse_profile.h"
#include "powerstation/catch_objects.h"
#include "riding/custom_axis_input.h"
#include "ui/pink_of_death.h"

using namespace eng;

namespace {
std::string speaker() { return Random::get().range(0, 2) == 0 ? "_y" : "_i"; }

// fmod keeps the sign, so -10 needs the added turn to become 350, while 370 becomes 10 directly.
float angle360(float deg) {
    float a = std::fmod(deg, 360.f);
    return a < 0 ? a + 360.f : a;
}
}  // namespace

FoodStationManager::FoodStationManager() {
    on("ShowHelp", [this] { ShowHelp(); });
    on("TutorialFinished", [this] {
        StartGame();
        auto* c = LumoControl::control;
        // Help can replay the tutorial later, so the state moves on only from 7 and other replays
        // save nothing.
        if (c && c->saveData && c->saveData->tutorialState == 7) {
            c->saveData->tutorialState = 8;
            c->Save();
        }
    });
}

GameObject* FoodStationManager::cartAssembly() const {
    if (!pushCart) return nullptr;
    // Moving the parent carries everything that hangs below it, not just the cart's body.
    return pushCart->parent() ? pushCart->parent() : pushCart;
}

Barrel* FoodStationManager::barrel() const { return barrelObj ? barrelObj->getComponent<Barrel>() : nullptr; }

void FoodStationManager::start() {
    // The list is static and outlives the scene, so pointers from an earlier game must not reach
    // this one.
    PushCart::objectsInCollider.clear();
    if (countDownText) countDownText->setText(FormatClock(iniTime));
    auto* c = LumoControl::control;
    if (!c || !c->saveData || !c->saveData->ActiveHorseInfo())
        log(std::string(isHorseShoeGame ? "Horseshoegame" : "FoodStation") +
            ": no active horse; the game plays, but no horse gets what is caught");
    // The end dialog's card shows the horse: made now, hidden, so the game's end only
    // updates it (building a horse's portrait would stall that frame).
    if (auto horse = c && c->saveData ? c->saveData->ActiveHorseInfo() : nullptr; horse && horseProfile)
        if (auto* card = horseProfile->getComponent<HorseProfile>()) {
            card->setHorseInfo(horse);
            card->sortToIndex(kCardOrder);
        }
    if (c && c->saveData && c->saveData->tutorialState == 7 && tutorial) {
        tutorial->StartTutorial();
        // With speech off the tutorial does not run at all: play at once.
        if (!tutorial->running) StartGame();
    } else {
        StartGame();
    }
}

void FoodStationManager::onDestroy() { CustomAxisInput::reset(); }

void FoodStationManager::StartGame() {
    gameOver = false;
    if (explainBadge) explainBadge->hideBadge();
    startRoutine(greeting());
    // Running routines end first, or a second spawner and a second clock would work beside the old
    // ones. The greeting's handle is not kept, so it goes on.
    stopRoutines();
    createGoodItems = startRoutine(spawner());
    // These values are set before the countdown starts because its routine tests them on its first
    // pass. The barrel's counts stay as they are; Reload() clears them beforehand.
    commentedOnCountdown = false;
    time = iniTime;
    countDown = startRoutine(countdownRoutine());
    adplacements::PreloadInterstitial();
}

void FoodStationManager::stopRoutines() {
    if (countDown) stopRoutine(countDown);
    if (createGoodItems) stopRoutine(createGoodItems);
    countDown = {};
    createGoodItems = {};
}

void FoodStationManager::speak(const std::string& base, int count, bool invisible, const char* numberFormat) {
    if (!explainBadge) return;
    char num[8];
    std::snprintf(num, sizeof num, numberFormat, Random::get().range(1, count + 1));
    // The base brings its own separator, if there is one: "powerstation_end_neg_" with number 2
    // and "_i" gives "powerstation_end_neg_02_i", while "powerstation_food_start" gives
    // "powerstation_food_start02_i".
    explainBadge->talk(base + num + speaker(), gameObject(), invisible);
}

Routine FoodStationManager::greeting() {
    co_await waitFrames(2);
    speak(isHorseShoeGame ? "powerstation_horseshoe_start" : "powerstation_food_start", 2, true, "%02d");
}

std::string FoodStationManager::ItemFor(int c, int d) const {
    // Integer division shapes the odds: c = 5 with d = 2 gives 2, a carrot, and c = 1 with d = 2
    // gives 0, no item. With the values DrawTurn() draws, the bad kinds come up only when d is 1.
    // d must not be 0.
    switch (c / d) {
        case 1: return apple;
        case 2: return carrot;
        case 3: return bucket;
        case 4: return badapple;
        case 5: return badcarrot;
        case 6: return badbucket;
        default: return {};
    }
}

FoodStationManager::SpawnTurn FoodStationManager::DrawTurn(Random& rnd) const {
    SpawnTurn t;
    t.x = rnd.range(-15, 55);
    const int g = rnd.range(4, 10);
    const int c = rnd.range(1, 7);
    const int d = rnd.range(1, 3);
    const int e = rnd.range(0, 10);
    t.item = ItemFor(c, d);
    t.gravityScale = GravityScaleFor(g);
    // A higher difficulty shortens the pause: e = 5 waits 0.1 seconds at difficulty 1 and 0.05 at
    // difficulty 2.
    t.wait = e / (difficulty * 50.f);
    return t;
}

Routine FoodStationManager::spawner() {
    for (;;) {
        const SpawnTurn t = DrawTurn(Random::get());
        if (!t.item.empty()) {
            if (GameObject* item = world().instantiate(t.item)) {
                item->transform().setPosition({static_cast<float>(t.x), spawnHeight, 0});
                item->transform().setLocalRotation(0);
                if (auto* rb = item->getComponent<Rigidbody2D>()) rb->gravityScale = t.gravityScale;
            }
        }
        // A turn that drew no item waits as well. The loop has no end of its own and runs until
        // stopRoutines() ends it.
        co_await waitSeconds(t.wait);
    }
}

std::string FoodStationManager::FormatClock(int seconds) {
    seconds = std::max(0, seconds);
    char buf[16];
    // 75 gives 01:15. Minutes wrap at 60, so 3600 shows as 00:00.
    std::snprintf(buf, sizeof buf, "%02d:%02d", (seconds / 60) % 60, seconds % 60);
    return buf;
}

Routine FoodStationManager::countdownRoutine() {
    for (;;) {
        if (time <= 5 && !commentedOnCountdown) {
            speak("powerstation_countdown_positive_", 3, true, "%02d");
            if (countdownBeep) countdownBeep->play();
            commentedOnCountdown = true;
        }
        if (time <= 0) {
            if (countDownText) countDownText->setText(kGameOverText);
            // GameOver() calls stopRoutines(), which would stop this very routine from within if
            // the handle were still set.
            countDown = {};  // this routine ends here
            GameOver();
            co_return;
        }
        // With iniTime at 10 the first pass shows 9 at once and the tenth shows 0; the game ends
        // on the eleventh, ten seconds after the start.
        time -= 1;
        if (countDownText) countDownText->setText(FormatClock(time));
        co_await waitSeconds(1);
    }
}

void FoodStationManager::GameOver() {
    stopRoutines();
    gameOver = true;
    Barrel* b = barrel();
    // Only what reached the barrel counts; a load still in the cart is destroyed below.
    const int apples = b ? b->apples : 0, carrots = b ? b->carrots : 0, buckets = b ? b->buckets : 0;
    auto* c = LumoControl::control;
    auto save = c ? c->saveData : nullptr;

    // Badge counters.
    if (save && save->audiobookBadgeProgress) {
        auto& p = *save->audiobookBadgeProgress;
        if (isHorseShoeGame) {
            p.smithVisits += 1;
        } else {
            p.collectedApples += apples;
            p.collectedCarrots += carrots;
        }
        c->Save();
    }

    // The horse's status.
    lastStatus = -1;
    auto horse = save ? save->ActiveHorseInfo() : nullptr;
    if (horse) {
        int32_t& status = isHorseShoeGame ? horse->horseshoeStatus : horse->hunger;
        // The product and the addition use 64 bits, so a large score meets the clamp instead of
        // overflowing. A status of 90 with a multiplier of 2 and 3 + 4 + 1 items gives 106, stored
        // as 100.
        const int64_t raised = static_cast<int64_t>(status) + static_cast<int64_t>(scoreMultiplier) * (apples + carrots + buckets);
        status = static_cast<int32_t>(std::clamp<int64_t>(raised, 0, 100));
        lastStatus = status;
        if (horseProfile)
            if (auto* card = horseProfile->getComponent<HorseProfile>()) {
                card->setHorseInfo(horse);
                card->sortToIndex(kCardOrder);
            }
        c->Save();
    } else {
        log(std::string(isHorseShoeGame ? "Horseshoegame" : "FoodStation") + ": game over without an active horse");
    }
    if (horseProfile) horseProfile->setActive(horse != nullptr);
    if (noHorseHint) noHorseHint->setActive(horse == nullptr);

    // Yola or Ilvy say whether it is enough for the tournament.
    const int needed = c ? (isHorseShoeGame ? c->horseshoeNeededToPlay : c->hungerNeededToPlay) : 0;
    // Without a horse there is nobody to praise: the hosts stay quiet.
    if (horse && lastStatus < needed)
        speak("powerstation_end_neg_", 3, false, "%02d");
    else if (horse)
        speak("powerstation_end_positive_", 5, false, "%02d");
    if (fanfare) fanfare->play();

    for (GameObject* o : world().findAllWithTag("FallingObject")) world().destroy(o);
    PushCart::objectsInCollider.clear();

    if (auto* pod = PinkOfDeath::findOrCreate()) pod->show();
    if (gameOverDialog) gameOverDialog->setActive(true);
    if (uiCounters) uiCounters->setActive(false);
    if (analogStick) analogStick->setActive(false);
    if (b) b->WriteScoreToScreen();
}

void FoodStationManager::Reload() {
    if (gameOverDialog) gameOverDialog->setActive(false);
    if (auto* pod = PinkOfDeath::find()) pod->hide();
    if (uiCounters) uiCounters->setActive(true);
    if (analogStick) analogStick->setActive(true);
    if (Barrel* b = barrel()) b->ResetCounts();
    StartGame();
}

void FoodStationManager::ShowHelp() {
    if (gameOver) return;  // the end dialog is up: nothing to explain
    // Clock and rain stop during the tutorial, and TutorialFinished starts them again with the
    // full time. If no tutorial runs, that event cannot be waited for, so StartGame() is called
    // directly.
    stopRoutines();
    if (!tutorial) {
        StartGame();
        return;
    }
    tutorial->quittable = true;
    tutorial->StartTutorial();
    if (!tutorial->running) StartGame();
}

// ---- input and the cart, per frame and per physics step ---------------------------

void FoodStationManager::GetInputValues() {
    CustomAxisInput::applyKeyboardAndPad();
    if (useVirtualAnalogStick) {
        horizontal = CustomAxisInput::horizontal;
        vertical = CustomAxisInput::vertical;
    } else {
        const Vec2 s = Input::get().stick();
        horizontal = s.x;
        vertical = s.y;
    }
    // The jump key is the cart's tip button.
    const bool fire = Input::get().jumpHeld();
    // attack changes only when the key goes down or up. A key that is merely held leaves the value
    // set by CheckIfCartMayBeRotated() alone.
    if (fire && !fireHeld_) attack = true;
    if (!fire && fireHeld_) attack = false;
    fireHeld_ = fire;
}

void FoodStationManager::update() { GetInputValues(); }

void FoodStationManager::fixedUpdate() {
    // UpdateCameraPosition() uses the assembly without a check of its own and relies on this one.
    if (!cartAssembly()) return;
    UpdateCameraPosition();
    MovePushCart();
    RotatePushCartWheel();
    RotateCart(kTipAngle, 0);
    CheckIfCartMayBeRotated();
    MoveObjectsInCart();
    UpdateArrowDirection();
}

void FoodStationManager::UpdateCameraPosition() {
    if (!gameCamera) return;
    Vec3 p = gameCamera->transform().position();
    p.x = cartAssembly()->transform().position().x;
    gameCamera->transform().setPosition(p);
}

void FoodStationManager::MovePushCart() { TransformObject(cartAssembly()); }

void FoodStationManager::TransformObject(GameObject* obj) {
    GameObject* cart = cartAssembly();
    if (!obj || !cart) return;
    const float step = horizontal * kCartStep;
    const float next = cart->transform().position().x + step;
    // The cart's position decides for the load too, so caught items are not held back by their own
    // place in the cart. A step that would reach a limit is dropped whole, not shortened.
    if (worldMin < next && next < worldMax) {
        Vec3 p = obj->transform().position();
        p.x += step;
        if (obj == cart) p.z = 0;
        obj->transform().setPosition(p);
    }
}

void FoodStationManager::RotatePushCartWheel() {
    if (!pushCartWheel || !pushCart) return;
    const float x = pushCart->transform().position().x;
    if (worldMin < x && x < worldMax)
        pushCartWheel->transform().setLocalRotation(pushCartWheel->transform().localRotation() + horizontal * kWheelTurn);
}

void FoodStationManager::RotateCart(float max, float min) {
    GameObject* cart = cartAssembly();
    if (!cart) return;
    Collider2D* back = pushCartBack ? pushCartBack->getComponent<Collider2D>() : nullptr;
    if (attack) {
        // Stopping one step early keeps the tilt from passing max: with max 40 and a speed of 2,
        // 37 still turns to 39, and 39 stays.
        if (angle360(cart->transform().rotation()) < max - rotationSpeed) {
            cart->transform().setLocalRotation(cart->transform().localRotation() + rotationSpeed);
            if (back) back->setEnabled(true);
            // Catching set these items to a gravity scale of 1; while the cart tips they get the
            // value meant for falling out.
            for (GameObject* o : PushCart::GetObjectsInPushCartTrigger()) SetGravityScaleOfObject(o);
        }
    } else {
        const float body = angle360(pushCart ? pushCart->transform().rotation() : cart->transform().rotation());
        // The margin keeps the cart from turning below zero, which angle360() would report as
        // nearly 360 and so keep it turning. With min 0 and a speed of 2, 3 goes to 1 and rests
        // there.
        if (body > rotationSpeed + min) {
            cart->transform().setLocalRotation(cart->transform().localRotation() - rotationSpeed);
            if (back) back->setEnabled(false);
        }
    }
}

void FoodStationManager::CheckIfCartMayBeRotated() {
    GameObject* cart = cartAssembly();
    // This runs after RotateCart(), so crossing kTipLeftOf starts or ends the tipping in the next
    // physics step.
    attack = cart && cart->transform().position().x < kTipLeftOf;
}

void FoodStationManager::MoveObjectsInCart() {
    for (GameObject* o : PushCart::GetObjectsInPushCartTrigger()) {
        if (!o->compareTag("FallingObject")) continue;
        ApplyForceOnFallingObject(o);
        TransformFallingObject(o);
    }
}

void FoodStationManager::ApplyForceOnFallingObject(GameObject* obj) {
    GameObject* cart = cartAssembly();
    if (!obj || !cart) return;
    // This limit is tested at the item's own position, unlike the shift in TransformObject(),
    // which tests the cart's.
    const float next = obj->transform().position().x + horizontal * kCartStep;
    if (worldMin < next && next < worldMax)
        if (auto* rb = obj->getComponent<Rigidbody2D>()) rb->addForce({horizontal * kLoadPush, 0});
}

void FoodStationManager::TransformFallingObject(GameObject* obj) { TransformObject(obj); }

void FoodStationManager::SetGravityScaleOfObject(GameObject* obj) {
    if (auto* rb = obj ? obj->getComponent<Rigidbody2D>() : nullptr) rb->gravityScale = gravityFallingOutOfCart;
}

void FoodStationManager::UpdateArrowDirection() {
    GameObject* arrow = world().findWithTag("DragArrow");
    if (!arrow || !pushCart) return;
    auto* r = arrow->getComponent<SpriteRenderer>();
    const float w = r ? r->bounds().size().x : 0.f;
    const float h = horizontal;
    // The sign of the input mirrors the arrow and its size stretches it: 0.4 gives a scale of 1,
    // -0.4 gives -1, and 0 leaves no width. Half the sprite's width then moves it to the side the
    // cart is heading for.
    arrow->transform().setLocalScale({h * 2.5f, 1, 0});
    const Vec3 body = pushCart->transform().position();
    arrow->transform().setPosition({body.x + w * 0.5f * (h < 0 ? -1.f : 1.f), body.y, 0});
}
