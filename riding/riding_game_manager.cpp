/*
 * Runs one ride from set-up to standings. setUp builds opponents, floater, shadow and badge around
 * the horse; then update drives frameStep (rounds, shadow, camera, stamina, jump arc, timers)
 * while fixedUpdate drives physicsStep, which moves the riders. The two share horseSpeed and the
 * jump, push-back and penalty flags, and both stand still while paused or finished is set.
 * Contacts enter through HorseGotHit and ApplyPickUp. Crossing the loop's end after the last round
 * calls ShowResults, whose sorted list ShowStandings needs; ContinueTournament then leads to the
 * next scene.
 */
#include "riding/riding_game_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ads/ad_placements.h"
#include "core/lumo_control.h"
#include "core/scene_flow.h"
#include "creator/horse_creator_item_bonus_badge.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"
#include "guidance/tutorial.h"
#include "horse/horse.h"
#include "riding/custom_axis_input.h"
#include "riding/riding_actors.h"
#include "riding/riding_results.h"
#include "riding/riding_templates.h"
#include "ui/pink_of_death.h"
#include "ui/tab.h"

using namespace eng;

namespace {

float xDistance(const GameObject* a, const GameObject* b) {
    return std::fabs(a->transform().position().x - b->transform().position().x);
}

void setX(GameObject* o, float x) {
    Vec3 p = o->transform().position();
    p.x = x;
    o->transform().setPosition(p);
}

void setText(GameObject* o, const std::string& t) {
    if (!o) return;
    if (auto* tr = o->getComponent<TextRenderer>()) tr->setText(t);
}

// Both ends are included: stem "start_" with 1, 4 and "y" gives start_01_y to start_04_y. A `to`
// below `from` gives an empty list.
std::vector<std::string> numbered(const std::string& stem, int from, int to, const std::string& key) {
    std::vector<std::string> out;
    char buf[64];
    for (int n = from; n <= to; ++n) {
        std::snprintf(buf, sizeof buf, "%s%02d_%s", stem.c_str(), n, key.c_str());
        out.emplace_back(buf);
    }
    return out;
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool speechOn() {
    // Without a control object or save data the voices count as on.
    auto* c = LumoControl::control;
    return !c || !c->saveData || c->saveData->speechActive;
}

void save() {
    if (LumoControl::control) LumoControl::control->Save();
}

// The sprite renderer of an object or, failing that, of its first child that has one.
SpriteRenderer* rendererIn(GameObject* o) {
    if (auto* r = o->getComponent<SpriteRenderer>()) return r;
    return o->getComponentInChildren<SpriteRenderer>(true);
}

}  // namespace

// ---------------------------------------------------------------- opponent

void RidingGameOpponent::stepSpeed(float r) {
    // p is 0 at speed 0.05 and 1 at maxSpeed. With r in -1..1 the pull is towards the middle: at p
    // = 1 the change lies between -0.2 and 0, at p = 0 between 0 and 0.2, and at p = 0.5 it
    // averages zero. maxSpeed must differ from 0.05, the divisor's zero.
    const float p = (horseSpeed - 0.05f) / (maxSpeed - 0.05f);
    horseSpeed += (r - (2 * p - 1)) * 0.1f;
    speedSum += horseSpeed;
    steps += 1;
    // Average over the steps ridden so far; physicsStep projects the finish time from it.
    averageSpeed = speedSum / static_cast<double>(steps);
}

void RidingGameOpponent::start() {
    applyOpponentLook(gameObject(), opponentIndex);
    if (auto* a = getComponent<Animator>()) {
        // The offset differs for each index (0, 0.23, 0.46 and so on), so the opponents do not
        // gallop in step.
        a->play("horse_running", 0.23f * static_cast<float>(opponentIndex));
        a->setFloat("speed", horseSpeed * 5 + 0.5f);
    }
}

void RidingGameOpponent::fixedUpdate() {
    if (RidingGameManager::paused) {
        // The riders hold still with the game, mid-stride.
        if (auto* a = getComponent<Animator>()) a->setFloat("speed", 0.0001f);
        return;
    }
    // Paused steps return above, so they add nothing to averageSpeed. This changes the speed
    // alone; the manager's physicsStep moves the opponent by it.
    stepSpeed(Random::get().range(-1.f, 1.f));
    if (auto* a = getComponent<Animator>()) a->setFloat("speed", horseSpeed * 5 + 0.5f);
}

// ---------------------------------------------------------------- manager

RidingGameManager::RidingGameManager() {
    on("ShowHelp", [this] { showHelp(); });
    // The message carries the object of the step that ended, which onTutorialFinished compares
    // with tutorials[3].
    on("TutorialFinished", [this](const MsgArg& a) { onTutorialFinished(a.asObject()); });
}

void RidingGameManager::awake() {}

void RidingGameManager::start() { setUp(); }

void RidingGameManager::onDestroy() {
    // paused is static and outlives this object, so it is cleared here rather than left to hold up
    // whatever reads it next.
    paused = false;
    CustomAxisInput::reset();
}

Animator* RidingGameManager::horseAnimator() const { return horse ? horse->getComponent<Animator>() : nullptr; }

Camera* RidingGameManager::camera() const { return gameCamera ? gameCamera->getComponent<Camera>() : nullptr; }

float RidingGameManager::cameraHalfHeight() const {
    Camera* c = camera();
    // Without a camera the half height is the reference 7.68, so callers that divide by 7.68 get a
    // factor of 1.
    if (!c) return 7.68f;
    // Half the view's height on the plane z = 0, by the perspective rule distance x tan(half the
    // angle). At z = -20 and a 60 degree field of view that is 20 x 0.577, about 11.5.
    return std::fabs(gameCamera->transform().position().z) * std::tan(c->fieldOfView * 0.5f * kDegToRad);
}

void RidingGameManager::setAnimatorSpeeds(float speed, float walkingSpeed) {
    if (auto* a = horseAnimator()) {
        // Jump reads this value back and needs more than 1, so after a reset to 0.75 a jump is
        // refused until frameStep has written the real speed again.
        a->setFloat("speed", speed);
        a->setFloat("walkingSpeed", walkingSpeed);
    }
}

void RidingGameManager::zeroHorseVelocity() {
    if (!horse) return;
    // physicsStep returns early while paused and so cannot stop the body itself; without this the
    // horse would keep sliding up or down at its last velocity.
    if (auto* rb = horse->getComponent<Rigidbody2D>()) rb->setVelocity({0, 0});
}

void RidingGameManager::sayRandom(const std::vector<std::string>& clips, bool visible) {
    if (!explainBadge || clips.empty()) return;
    // The badge receives the whole list, with `visible` inverted because talk takes the opposite
    // flag.
    if (auto* b = explainBadge->getComponent<ExplainBadge>()) b->talk(clips, nullptr, !visible);
}

float RidingGameManager::opponentMaxSpeed(int difficulty, float R) const {
    // R is drawn from 0 up to just under 8, so R + 8 x difficulty + 2 covers 2 to 10 levels on
    // easy, 10 to 18 on medium and 18 to 26 on hard. Each counts 1.3 times, as the player's
    // speedLevel does in ApplyHorseLevels.
    return (R + 8.f * static_cast<float>(difficulty) + 2.f) * addedMaxDeltaHorseSpeedPerLevel * 1.3f +
           (maxDeltaHorseSpeed + baseHorseSpeed);
}

float RidingGameManager::wrapX(float x) const {
    // Mirrors x about the middle of the loop. With the start at 0 and the end at 100, 100 becomes
    // 0 and 100.2 becomes -0.2, so a wrapped rider is below the end again and is not counted
    // twice.
    return loopStart->transform().position().x + loopEnd->transform().position().x - x;
}

int RidingGameManager::pointsForPlace(int k) {
    static const int points[] = {6, 4, 2, 1};
    // k counts from 0 for the winner. Places beyond the table, and negative ones, earn nothing.
    return k >= 0 && k < 4 ? points[k] : 0;
}

std::string RidingGameManager::clockText(float seconds) {
    if (seconds < 0) seconds = 0;
    const long total = static_cast<long>(seconds);
    char buf[16];
    // Fractions are cut off and the minutes wrap at an hour: 3725.9 seconds is 62 minutes and 5
    // seconds, shown as "02:05".
    std::snprintf(buf, sizeof buf, "%02ld:%02ld", (total / 60) % 60, total % 60);
    return buf;
}

void RidingGameManager::sortResults(std::vector<ResultsEntry>& entries) {
    // Stable, so equal times keep their incoming order. ShowResults puts the player in first,
    // which gives the player the better place in a tie.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const ResultsEntry& a, const ResultsEntry& b) { return a.time < b.time; });
}

// ---- set-up

void RidingGameManager::setUp() {
    // A second run would add another set of opponents and apply the horse's levels on top of
    // themselves.
    if (setUpRan_) return;
    setUpRan_ = true;
    paused = false;
    CustomAxisInput::reset();
    LumoControl* ctl = LumoControl::control;
    auto data = ctl ? ctl->saveData : nullptr;
    std::shared_ptr<HorseInfo> info = data ? data->ActiveHorseInfo() : nullptr;
    // Later steps use horse, loopStart and loopEnd without checking them, so the ride must not
    // begin without all three.
    if (!ctl || !data || !info || !horse || !loopStart || !loopEnd) {
        // A damaged save or a track opened without a horse: nothing to ride.
        log("Riding: no active horse to ride (or the track is incomplete); back to the map");
        paused = true;
        // This makes update and fixedUpdate return at once, so nothing touches the missing objects
        // while the scene changes.
        finished = true;
        sceneflow::changeScene("Map", false);
        return;
    }

    if (ctl->tournamentCurrentTrack == 0) adplacements::PreloadInterstitial();

    // The host badge replaces its placeholder and waits hidden.
    if (explainBadge) {
        // If the prefab cannot be created, the placeholder stays in explainBadge and is not
        // destroyed.
        GameObject* placeholder = explainBadge;
        GameObject* badge = world().instantiate("Prefabs/UI/ExplainBadge", placeholder->parent());
        if (badge) {
            badge->setName("RidingExplainBadge");
            badge->transform().setLocalPosition(placeholder->transform().localPosition());
            badge->transform().setLocalScale(placeholder->transform().localScale());
            // Destroyed after its position and scale have been copied to the new badge.
            world().destroy(placeholder);
            explainBadge = badge;
            if (auto* b = badge->getComponent<ExplainBadge>()) {
                // The words wrap before the panels that open beside the host.
                if (b->captionText && b->captionText->maxWidth > 0)
                    b->captionText->maxWidth = std::min(b->captionText->maxWidth, 5.2f);
                b->hideBadge();
            }
            // Each tutorial step has to speak through the new badge, since the one it may have
            // been given goes with the placeholder.
            for (GameObject* t : tutorials)
                if (t)
                    if (auto* tut = t->getComponent<Tutorial>()) tut->explainBadge = badge->getComponent<ExplainBadge>();
        }
    }

    // A stage has one to three rounds, whatever an edited save or a stray caller says.
    roundCount = std::clamp(ctl->tournamentLength, 0, 2) + 1;
    // The bar's half width and trackHalfWidth below form the scale that turns a distance on the
    // course into one on the track bar.
    if (finishLine && finishLine->parent())
        if (auto* r = finishLine->parent()->getComponent<SpriteRenderer>()) uiTrackHalfWidth = 0.5f * r->bounds().size().x;
    trackHalfWidth = 0.5f * xDistance(loopStart, loopEnd);

    horseInfo = info;
    if (auto* h = horse->getComponent<Horse>()) h->setHorseInfo(info);

    // One opponent for each marker on the track bar; updateTrackBar pairs the two lists by index.
    for (size_t i = 0; i < uiOpponents.size(); ++i) {
        GameObject* o = world().instantiate("Prefabs/RidingGame/Opponent", horse->parent());
        if (!o) continue;
        o->setName("Opponent" + std::to_string(i));
        // An opponent without a start of its own begins at the horse's position.
        o->transform().setPosition(i < opponentStarts.size() ? opponentStarts[i] : horse->transform().position());
        if (auto* oh = o->getComponent<Horse>()) {
            oh->putHorseOnSortingLayer("Interactive");
            const int lane = i < opponentLanes.size() ? opponentLanes[i] : 0;
            auto* own = horse->getComponent<Horse>();
            // The player's depth is preferred so that opponents share the lane bands of the course
            // objects. With a depth of 20 the slot is 21, and lane 2 starts at 2 x 21 + 1 = 43.
            const int slot = (own ? own->GetHorseDepth(horse) : oh->GetHorseDepth(o)) + 1;
            oh->sortHorseToIndex(lane * slot + 1);
        }
        if (auto* op = o->getComponent<RidingGameOpponent>()) {
            op->opponentIndex = static_cast<int>(i);
            // Has to be drawn before ApplyHorseLevels raises maxDeltaHorseSpeed, or the opponents
            // would also gain from the levels of the player's horse.
            op->maxSpeed = opponentMaxSpeed(std::clamp(ctl->tournamentDifficulty, 0, 2), Random::get().range(0.f, 8.f - 1e-6f));
        }
        opponents.push_back(o);
    }

    horseSpeed = baseHorseSpeed;
    auto* horseComp = horse->getComponent<Horse>();
    horseDepth = (horseComp ? horseComp->GetHorseDepth(horse) : 0) + 1;
    stamina = maxStamina;
    // Needs horseInfo from above, and runs once because it adds to the tuning values in place.
    ApplyHorseLevels();

    if (horseComp) horseComp->putHorseOnSortingLayer("Interactive");
    if (auto* a = horseAnimator()) {
        a->play("horse_running");
        a->setFloat("speed", 0.75f);
    }

    if (gameCamera) {
        const Vec3 h = horse->transform().position();
        // Set directly, because followCameraStep closes just a small part of the gap per step and
        // would begin the ride with a long glide.
        gameCamera->transform().setPosition({h.x, h.y + cameraYShift, gameCamera->transform().position().z});
    }

    auto* horseBox = horse->getComponent<BoxCollider2D>();
    // Makes a companion at the horse's place, with its scale and box, so that its contacts cover
    // the same area as the horse's. Returns null when the prefab cannot be created, which both
    // callers check.
    auto helper = [&](const char* path, const char* name) {
        GameObject* o = world().instantiate(path, horse->parent());
        if (!o) return o;
        o->setName(name);
        o->transform().setPosition(horse->transform().position());
        o->transform().setLocalScale(horse->transform().localScale());
        if (auto* box = o->getComponent<BoxCollider2D>(); box && horseBox) {
            box->offset = horseBox->offset;
            box->setSize(horseBox->size());
        }
        return o;
    };
    floater = helper("Prefabs/RidingGame/Floater", "Floater");
    // The floater's ceiling is the same groundMaxY to which physicsStep clamps the horse.
    if (floater)
        if (auto* f = floater->getComponent<Floater>()) f->ceilingY = groundMaxY;
    shadow = helper("Prefabs/RidingGame/Shadow", "Shadow");
    if (shadow)
        if (auto* s = shadow->getComponent<RidingGameShadow>()) {
            s->horse = horse;
            s->horseDepth = horseDepth;
            s->manager = this;
            auto* rh = horse->getComponent<RidingGameHorse>();
            s->SetHorseLevelZIndexTo(rh ? rh->levelZIndex : 0);
        }

    // Waits until here because horseDepth is known only once the horse has been set up. With a
    // depth of 21, an object in lane 2 with offset 3 gets 3 + 42 = 45 plus its own base order.
    for (const char* tag : {riding_tags::kMinorObstacle, riding_tags::kSeparator, riding_tags::kPickUp,
                            riding_tags::kLevelZSorter})
        for (GameObject* o : world().findAllWithTag(tag)) o->sendMessage("SortWithHorseDepth", MsgArg(horseDepth), false);

    startRoutine(PlayFirstSound());
}

void RidingGameManager::ApplyHorseLevels() {
    if (!horseInfo) return;
    const HorseInfo& h = *horseInfo;
    // Adds to the current values, so a second call would count the levels twice. A staminaLevel
    // counts double for the maximum but 1.3 times for the gain: level 2 with plus 1 adds 5 steps
    // to maxStamina and 3.6 to the gain.
    maxStamina += addedMaxStaminaPerLevel * static_cast<float>(h.staminaPlus + 2 * h.staminaLevel);
    stamina = maxStamina;
    staminaGainPerSecond += (1.3f * static_cast<float>(h.staminaLevel) + static_cast<float>(h.staminaPlus)) *
                            addedStaminaGainPerSecondPerLevel;
    // One factor serves both the boost and the speed range: speedLevel 2 with speedPlus 1 gives
    // 2.6 + 1 = 3.6 levels.
    const float s = 1.3f * static_cast<float>(h.speedLevel) + static_cast<float>(h.speedPlus);
    boost += addedBoostPerLevel * s;
    maxDeltaHorseSpeed += addedMaxDeltaHorseSpeedPerLevel * s;
    baseJumpHeight += addedBaseJumpHeightPerLevel * (1.3f * static_cast<float>(h.jumpingLevel) + static_cast<float>(h.jumpingPlus));
}

// ---- per frame

void RidingGameManager::update() {
    if (!setUpRan_ || finished) return;
    prepareNextResultRow();
    // Keyboard and pad: space jumps, P pauses.
    const Input& in = Input::get();
    // stopForTutorial hides the pause button, and the key obeys that too; otherwise P could resume
    // the ride in the middle of a tutorial step.
    if (in.keyDown(Key::P) && (!pauseBtn || pauseBtn->activeInHierarchy())) PausUnPause();
    // Read before frameStep, so an accepted jump begins its arc in the same frame.
    if (!paused && in.jumpPressed()) Jump();
    frameStep(Time::get().deltaTime());
}

void RidingGameManager::prepareNextResultRow() {
    // Once the ride is under way, one row a frame: which row of the results and of the
    // standings will be the player's is not known before the finish.
    constexpr int kFramesBeforePreparing = 30;
    // The counter starts once there is a horse and goes on through pauses. Calls before the 30th
    // do nothing.
    if (!horseInfo || ++framesRidden_ < kFramesBeforePreparing) return;
    for (const auto* rows : {&resultsEntries, &standingsEntries})
        for (GameObject* o : *rows)
            if (auto* row = o ? o->getComponent<RidingGameRowBase>() : nullptr; row && !row->riderPrepared()) {
                row->prepareRider(horseInfo);
                // Leaving after one row spreads the work over several frames. Rows already
                // prepared are passed over, so in the end the loops find nothing to do.
                return;
            }
}

void RidingGameManager::checkRoundChange() {
    // While round is 0 the clock in frameStep stands still. The crossing that makes it 1 starts
    // the timed part and costs the horse nothing.
    if (horse->transform().position().x < loopEnd->transform().position().x) return;
    const float x = wrapX(horse->transform().position().x);
    setX(horse, x);
    if (floater) setX(floater, x);
    round += 1;
    // Wear is charged for each completed round: a ride of two rounds pays when round becomes 2 and
    // again when it becomes 3. Both values stop at 0, and saving here keeps the loss even if the
    // ride is left early.
    if (round > 1 && horseInfo) {
        horseInfo->horseshoeStatus = std::max(0, horseInfo->horseshoeStatus - horseshoeLostPerRound);
        horseInfo->hunger = std::max(0, horseInfo->hunger - foodLostPerRound);
        save();
    }
    // round has already been raised, so with a roundCount of 2 the ride ends when it reaches 3.
    if (round > roundCount) {
        ShowResults();
        return;
    }
    const int difficulty = LumoControl::control ? LumoControl::control->tournamentDifficulty : 0;
    // Pointers are created at the start of the first timed round on easy, which is also assumed
    // when there is no control object. As children at local zero they sit on their notifiers.
    if (round == 1 && difficulty == 0) {
        for (GameObject* n : world().findAllWithTag(riding_tags::kObstacleNotifier)) {
            GameObject* p = world().instantiate("Prefabs/RidingGame/ObstaclePointer", n);
            if (p) p->transform().setLocalPosition({0, 0, 0});
        }
    }
    // updateObstaclePointers switches each pointer off as the horse comes near, so they are shown
    // again for the new round.
    if (round > 1)
        for (GameObject* p : world().findAllWithTag(riding_tags::kObstaclePointer))
            if (auto* r = rendererIn(p)) r->setEnabled(true);
}

void RidingGameManager::frameStep(float dt) {
    if (paused || finished) return;
    setText(roundCounter, std::to_string(round) + "/" + std::to_string(roundCount));
    if (round > 0) timeSinceStart += dt;
    setText(timeLabel, clockText(timeSinceStart));
    checkRoundChange();
    // Checked a second time because checkRoundChange may just have ended the ride and hidden the
    // horse and the interface.
    if (paused || finished) return;

    const float endX = loopEnd->transform().position().x;
    for (size_t i = 0; i < opponents.size(); ++i) {
        GameObject* o = opponents[i];
        auto* op = o->getComponent<RidingGameOpponent>();
        if (!op) continue;
        // Opponents wrap like the player, but reaching the last round does not stop them: their
        // round feeds the track bar and their finish time is projected.
        if (o->transform().position().x >= endX) {
            setX(o, wrapX(o->transform().position().x));
            op->round += 1;
        }
    }
    updateTrackBar();

    // Taken once a frame; the physics steps up to the next frame all use these copies.
    horizontal = CustomAxisInput::horizontal;
    vertical = CustomAxisInput::vertical;

    if (floater) setX(floater, horse->transform().position().x);
    if (shadow) {
        const Vec3 hp = horse->transform().position();
        Vec3 sp = shadow->transform().position();
        // On the ground the shadow takes the horse's height; in a jump it keeps its own, so it
        // stays below while the horse rises. The floater caps both cases: horse at 2 and floater
        // at 1.5 puts the shadow at 1.5.
        float y = isJumping ? sp.y : hp.y;
        if (floater) y = std::min(y, floater->transform().position().y);
        shadow->transform().setPosition({hp.x, y, sp.z});
    }

    updateCamera();
    updateWarnings();
    updateObstaclePointers();

    boostAndStamina(dt);
    // A maximum of zero shows an empty bar instead of dividing by zero.
    if (staminaBar) staminaBar->transform().setLocalScale({maxStamina > 0 ? stamina / maxStamina : 0, 1, 1});
    // Left alone during a push-back, or it would undo the frozen pose that HorseGotHit sets.
    if (auto* a = horseAnimator(); a && !isPushingBack) a->setFloat("speed", horseSpeed * 5 + 0.5f);
    if (isJumping) jumpArc(dt);
    timers(dt);

    if (finishLine) {
        // Signed distance to the finish line: positive when the end is nearer, negative when the
        // start is. On a course from 0 to 100 a horse at 20 is 80 from the end and 20 from the
        // start, so v = -20 and the marker sits 0.4 of the bar's half width behind.
        float v = xDistance(horse, loopEnd);
        if (v > xDistance(horse, loopStart)) v = -xDistance(horse, loopStart);
        finishLine->transform().setLocalPosition({trackHalfWidth > 0 ? uiTrackHalfWidth * v / trackHalfWidth : 0, 0, 0});
    }
}

float RidingGameManager::trackBarOffset(float ox, int ro) const {
    const float hx = horse->transform().position().x;
    const float sx = loopStart->transform().position().x, ex = loopEnd->transform().position().x;
    const int r = round;
    float f = 0;
    // Keeps both divisions below away from a zero course width.
    if (trackHalfWidth <= 0) return 0;
    // The opponent is behind, by rounds or within the same round. The gap is the rest of its
    // round, the player's part of the current one and any whole rounds between. On a course from 0
    // to 100, an opponent at 90 in round 1 and a player at 10 in round 2 are 10 + 10 = 20 apart,
    // which gives -0.4 of the bar's half width.
    if (ro < r || (ox <= hx && ro == r)) {
        const float a = ro == r ? std::fabs(ox - hx)
                                : std::fabs(ox - ex) + std::fabs(hx - sx) + 2 * trackHalfWidth * static_cast<float>(std::max(0, r - ro - 1));
        f = -uiTrackHalfWidth * std::min(a, trackHalfWidth) / trackHalfWidth;
    }
    // The mirror case, an opponent ahead, with a positive result. Gaps of more than half a course
    // stop at the end of the bar in both cases.
    if (r < ro || (ox > hx && ro == r)) {
        const float c = ro == r ? std::fabs(ox - hx)
                                : std::fabs(ox - sx) + std::fabs(hx - ex) + 2 * trackHalfWidth * static_cast<float>(std::max(0, ro - r - 1));
        f = uiTrackHalfWidth * std::min(c, trackHalfWidth) / trackHalfWidth;
    }
    return f;
}

void RidingGameManager::updateTrackBar() {
    for (size_t i = 0; i < opponents.size() && i < uiOpponents.size(); ++i) {
        auto* op = opponents[i]->getComponent<RidingGameOpponent>();
        if (!op || !uiOpponents[i]) continue;
        uiOpponents[i]->transform().setLocalPosition({trackBarOffset(opponents[i]->transform().position().x, op->round), 0, 0});
    }
}

void RidingGameManager::updateCamera() {
    if (!gameCamera) return;
    // At base speed the target is -20, and each 0.1 above it moves the target back by 0.85, so a
    // fast ride shows more of the course. followCameraStep does the easing.
    cameraTargetZ = (horseSpeed - baseHorseSpeed) * -17.f * 0.5f - 20.f;
    const float h = cameraHalfHeight();
    float stickX = 4;
    if (GameObject* stick = world().findWithTag(riding_tags::kAnalogStick)) stickX = std::fabs(stick->transform().position().x);
    // A stick at x = 4, or no stick at all, leaves the camera centred on the horse. Farther out,
    // the camera moves ahead by the extra, scaled to the view: a stick at 6 gives 2 units at a
    // half height of 7.68 and 4 at 15.36.
    setX(gameCamera, horse->transform().position().x + (stickX - 4) * h / 7.68f);
}

void RidingGameManager::followCameraStep() {
    if (!gameCamera || !shadow) return;
    Vec3 c = gameCamera->transform().position();
    // Each physics step closes 2.8% of the gap, so about half is left after 24 steps. The height
    // follows the shadow and not the horse, so the view does not bob with each jump; x is set
    // without easing in updateCamera.
    c.y += (shadow->transform().position().y + cameraYShift - c.y) * 0.028f;
    c.z += (cameraTargetZ - c.z) * 0.028f;
    gameCamera->transform().setPosition(c);
}

void RidingGameManager::updateWarnings() {
    Camera* cam = camera();
    if (!cam) return;
    const float h = cameraHalfHeight();
    const float w = h * currentHalfWidth() / 7.68f;  // the view's half width at the course
    const Vec3 cp = gameCamera->transform().position();
    for (GameObject* n : world().findAllWithTag(riding_tags::kObstacleNotifier)) {
        GameObject* icon = nullptr;
        size_t iconAt = 0;
        for (size_t k = 0; k < warnings.size(); ++k)
            if (auto* wc = warnings[k]->getComponent<Warning>(); wc && wc->danger == n) {
                icon = warnings[k];
                iconAt = k;
            }
        const Vec3 np = n->transform().position();
        const float d = std::fabs(np.x - cp.x);
        // The band runs from the edge of the view to one more half width ahead, so the icon stands
        // for something not yet in sight.
        if (np.x > cp.x && d >= w && d <= 2 * w) {
            if (!icon) {
                icon = world().instantiate("Prefabs/RidingGame/Warning", ui);
                if (!icon) continue;
                if (auto* wc = icon->getComponent<Warning>()) wc->danger = n;
                icon->transform().setLocalScale({0.5f, 0.5f, 0.5f});
                warnings.push_back(icon);
            }
            Vec3 lp = icon->transform().localPosition();
            // Course height turned into interface units: a notifier 3 above the camera at a half
            // height of 15.36 gives 3 / 2 = 1.5.
            lp.y = (np.y - cp.y) / (h / 7.68f);
            icon->transform().setLocalPosition(lp);
            // The scale is 1 at two half widths and 0.5 at the edge of the view, so the icon
            // shrinks as the obstacle comes closer; at 1.5 half widths it is 0.75.
            const float s = (d - w) / w * 0.5f + 0.5f;
            icon->transform().setLocalScale({s, s, s});
        }
        if (np.x > cp.x && d < w && icon) {
            // The notifier is in view now. The icon leaves the list before it is destroyed, so
            // that later frames do not read a dead pointer.
            warnings.erase(warnings.begin() + static_cast<long>(iconAt));
            world().destroy(icon);
        }
    }
}

void RidingGameManager::updateObstaclePointers() {
    const float hx = horse->transform().position().x;
    for (GameObject* p : world().findAllWithTag(riding_tags::kObstaclePointer)) {
        const float px = p->transform().position().x;
        // Hidden from 10 units ahead and not shown again here; checkRoundChange does that when a
        // new round begins.
        if (px > hx && px - hx < 10)
            if (auto* r = rendererIn(p)) r->setEnabled(false);
    }
}

// ---- motion

void RidingGameManager::fixedUpdate() {
    if (!setUpRan_ || finished) return;
    physicsStep(Time::get().fixedDeltaTime());
}

void RidingGameManager::physicsStep(float dt) {
    if (paused || finished) return;
    // boostCost is a price per physics step, not per second.
    if (isBoosting) stamina -= boostCost;
    // A jump keeps its take-off speed for its whole length.
    if (isJumping) horseSpeed = horseStartSpeed;
    for (GameObject* o : opponents) {
        auto* op = o->getComponent<RidingGameOpponent>();
        if (!op) continue;
        // Speeds are distances per physics step, so they are added without dt.
        setX(o, o->transform().position().x + op->horseSpeed);
        // Projected so that an opponent still on its way when the player finishes has a time as
        // well. Two rounds of 100 units at an average of 0.2 take 1000 steps, or 20 seconds at a
        // dt of 0.02. The check avoids dividing by zero.
        if (op->averageSpeed > 0)
            op->finishTime = static_cast<float>(dt * (trackHalfWidth * (roundCount * 2) / op->averageSpeed));
    }
    // During a push-back horseSpeed is 0, so the movement in timers is not disturbed by this line.
    setX(horse, horse->transform().position().x + horseSpeed);

    if (auto* rb = horse->getComponent<Rigidbody2D>()) {
        // The body handles up and down movement alone; x is moved by position above. Comparing
        // with previousVertical stops the horse in the step in which the stick returns to the
        // middle, since otherwise the last velocity would stay.
        if (isJumping || isPushingBack || isPenalized || (previousVertical != 0 && vertical == 0))
            rb->setVelocity({0, 0});
        else if (vertical != 0)
            rb->setVelocity({0, vertical * 10});
    }
    // The outer lanes are the edges of the course: the horse stays on the ground between them.
    if (!isJumping) {
        // Left out during a jump, whose arc may rise above groundMaxY.
        Vec3 p = horse->transform().position();
        const float y = std::clamp(p.y, groundMinY, groundMaxY);
        if (y != p.y) {
            horse->transform().setPosition({p.x, y, p.z});
            if (auto* rb = horse->getComponent<Rigidbody2D>()) rb->setVelocity({0, 0});
        }
    }

    if (!isBoosting && !isJumping && !isPushingBack) {
        // A stick held forward sets the speed directly: half way gives the base plus half the
        // range. Released, or under a penalty, the horse loses 0.003 per step.
        if (horizontal > 0 && !isPenalized)
            horseSpeed = baseHorseSpeed + horizontal * maxDeltaHorseSpeed;
        else
            horseSpeed -= 0.003f;
        // The floor also restores the horse after a push-back, which leaves its speed at 0: the
        // first step afterwards lifts it straight to the base.
        horseSpeed = std::max(horseSpeed, baseHorseSpeed);
    }
    followCameraStep();
    // Saved last, because the velocity rule above needs the value from the step before.
    previousVertical = vertical;
}

void RidingGameManager::playEffect(const char* clip) {
    // Effects play through the scene manager's audio source; without one the call is silent.
    if (GameObject* sm = world().findWithTag("SceneManager"))
        if (auto* a = sm->getComponent<AudioSource>()) a->playOneShot(Resources::get().clip(clip));
}

void RidingGameManager::boostAndStamina(float dt) {
    // True in the first frame of a press, so the sound is not repeated while the button is held.
    // The conditions after it are the ones under which a boost can begin.
    const bool pressed = CustomAxisInput::boost && !boostWasHeld;
    boostWasHeld = CustomAxisInput::boost;
    if (pressed && !isJumping && !isPenalized && !isPushingBack && stamina > 5 * boostCost)
        playEffect("Audio/SFX/riding_boost");
    if (CustomAxisInput::boost) {
        if (isBoosting) {
            isBoosting = false;
        } else if (isJumping || isPenalized || isPushingBack) {
            isBoosting = false;
        } else if (stamina > 5 * boostCost) {
            isBoosting = true;
            horseSpeed = baseHorseSpeed + maxDeltaHorseSpeed + boost;
        } else {
            isBoosting = false;
        }
    } else {
        isBoosting = false;
        // Stamina refills while the button is up and stays between 0 and the maximum. The clamp
        // also lifts a value that the boost cost has taken below zero.
        stamina = std::clamp(stamina + staminaGainPerSecond * dt, 0.f, maxStamina);
    }
}

void RidingGameManager::Jump() {
    // Needs enough stamina for the whole cost. A penalty does not stop a jump, but a push-back
    // does.
    if (paused || finished || isJumping || isPushingBack || stamina < jumpCost) return;
    auto* a = horseAnimator();
    // With the value frameStep writes, speed x 5 + 0.5, this asks for a horseSpeed above 0.1. A
    // frozen or freshly resumed animator fails the test.
    if (!a || !(a->getFloat("speed") > 1)) return;
    isJumping = true;
    stamina = std::clamp(stamina - jumpCost, 0.f, maxStamina);
    jumpSoundPlayed = 0;
    // A local height, because jumpArc compares it with the floater's local height.
    horseStartY = horse->transform().localPosition().y;
    timeSinceJumpStart = 0;
    horseStartSpeed = horseSpeed;
    a->setTrigger("jump");
    // Worked out once at take-off, so a faster horse jumps higher and later changes of speed do
    // not bend the arc.
    jumpHeight = baseJumpHeight + horseSpeed * jumpHeightSpeedMultiplier;
}

void RidingGameManager::jumpArc(float dt) {
    timeSinceJumpStart += dt;
    const float t = timeSinceJumpStart;
    auto* audio = horse->getComponent<AudioSource>();
    // jumpSoundPlayed is 0 before the take-off sound, 1 after it and 2 after the landing sound, so
    // each plays once per jump.
    if (jumpSoundPlayed == 0) {
        if (audio) {
            audio->setClip(Resources::get().clip("Audio/SFX/horse_jump"));
            audio->loop = false;
            audio->play();
        }
        jumpSoundPlayed = 1;
    }
    float y0 = horseStartY;
    if (floater) {
        // The floater lives beside the horse, so its local height compares with the horse's.
        y0 = std::min(horseStartY, floater->transform().localPosition().y);
    }
    Vec3 lp = horse->transform().localPosition();
    // The landing phase has already put the horse back at y0, so ending the jump changes no
    // position.
    if (t > 1.5625f) {
        if (audio) audio->setClip(nullptr);
        isJumping = false;
        return;
    }
    // The horse stays down for the first 0.125 seconds, then follows half a sine wave for 1.25
    // seconds. At t = 0.75 the sine is 1 and the horse is at y0 + jumpHeight; from 1.375 it is on
    // the ground again.
    if (t > 0.125f && t < 1.375f) {
        lp.y = y0 + std::sin((t - 0.125f) * 3.14159265f / 1.25f) * jumpHeight;
    } else if (t >= 1.375f && jumpSoundPlayed == 1) {
        if (audio) {
            audio->setClip(Resources::get().clip("Audio/SFX/horse_land"));
            audio->loop = false;
            audio->play();
        }
        jumpSoundPlayed = 2;
        lp.y = y0;
    } else {
        lp.y = y0;
    }
    horse->transform().setLocalPosition(lp);
}

void RidingGameManager::timers(float dt) {
    if (isInvincible) {
        timeSinceInvincibilityStart += dt;
        if (timeSinceInvincibilityStart > invincibilityDuration) isInvincible = false;
    }
    // Comes before the push-back block, so a penalty started there begins to count in the next
    // frame.
    if (isPenalized) {
        timeSincePenaltyStart += dt;
        if (timeSincePenaltyStart > penaltyDuration) isPenalized = false;
    }
    if (isPushingBack) {
        timeSincePushBackStart += dt;
        const Vec3 p = horse->transform().position();
        const Vec3 to = pushBackTarget - p;
        const float left = to.length();
        // A constant speed that covers the distance in the given time: 4 units in 2 seconds at a
        // dt of 0.05 is 0.1 per frame. With a duration of zero the horse goes the whole way at
        // once.
        const float step = pushBackDuration > 0 ? pushBackDistance / pushBackDuration * dt : left;
        // Snapping to the target when it is within one step prevents overshooting, and also avoids
        // dividing by zero once the horse has arrived.
        horse->transform().setPosition(left <= step ? pushBackTarget : p + to * (step / left));
        // The push-back ends by time, not by arrival, and passes straight into a penalty, during
        // which the stick cannot speed the horse up.
        if (timeSincePushBackStart > pushBackDuration) {
            isPushingBack = false;
            isPenalized = true;
            timeSincePenaltyStart = 0;
            setAnimatorSpeeds(0.75f, 1);
        }
    }
}

// ---- hits and pick-ups

bool RidingGameManager::HorseGotHit(GameObject* obstacle) {
    // Returns true when the contact was counted, false when it was ignored.
    if (!obstacle || finished) return false;
    auto playNeigh = [this] { playEffect("Audio/SFX/horse_neigh_3"); };
    // Invincibility is the one state that spares the horse here. A new hit during a penalty counts
    // again and restarts its time.
    if (obstacle->compareTag(riding_tags::kMinorObstacle) && !isInvincible) {
        obstaclesHit += 1;
        isPenalized = true;
        timeSincePenaltyStart = 0;
        const float s = horse->transform().localScale().y;
        if (GameObject* smoke = world().instantiate("Prefabs/RidingGame/CollisionSmoke", horse->parent())) {
            // The offset grows with the horse: at scale 0.5 the smoke appears 2 units ahead and
            // 1.5 below.
            smoke->transform().setPosition(horse->transform().position() + Vec3{4 * s, -3 * s, 0});
            if (auto* ps = smoke->getComponentInChildren<ParticleSystem>(true)) {
                ps->emit(16);
                ps->play();
            }
        }
        playNeigh();
        sayRandom(joined(numbered("misc_clash_nr", 1, 6, "y"), numbered("misc_clash_nr", 7, 12, "i")), false);
        return true;
    }
    // A horse in the air clears a major obstacle, and one already being pushed back cannot be hit
    // by another.
    if (obstacle->compareTag(riding_tags::kMajorObstacle) && !isInvincible && !isJumping && !isPushingBack) {
        obstaclesHit += 1;
        if (auto* rh = horse->getComponent<RidingGameHorse>()) rh->canTrigger = false;
        isPushingBack = true;
        // Stops physicsStep from carrying the horse forward while timers moves it to the target.
        horseSpeed = 0;
        playNeigh();
        setAnimatorSpeeds(0.0001f, 0);
        auto* major = obstacle->getComponent<MajorObstacle>();
        // Without a return point the target is the horse's own place, so it stands still for
        // pushBackDuration and then takes the penalty.
        pushBackTarget = major && major->returnPoint ? major->returnPoint->transform().position()
                                                     : horse->transform().position();
        timeSincePushBackStart = 0;
        // Measured once, so that the speed in timers stays the same along the way.
        pushBackDistance = (pushBackTarget - horse->transform().position()).length();
        return true;
    }
    return false;
}

void RidingGameManager::ApplyPickUp(GameObject* obj) {
    auto* pick = obj ? obj->getComponent<PickUp>() : nullptr;
    // A pick-up that has been taken is no longer available, so repeated contacts do not give its
    // bonus twice.
    if (!pick || !pick->available() || finished) return;
    auto data = LumoControl::control ? LumoControl::control->saveData : nullptr;
    if (data && data->tutorialState == 4) {
        // Raised before the step starts, so that onTutorialFinished does not queue another one
        // when it ends. The pick-up still takes effect below, although the ride is now paused.
        data->tutorialState = 5;
        stopForTutorial(3);
    }
    pick->PickUpCowntdown();
    if (pick->type == PickUpType::Bonus) {
        // The badge entries are 0 for stamina, 1 for jumping and 2 for speed; RemovePickUpBonus
        // must use the same order.
        int entry = 0;
        HorseCreatorItemBonusType t = HorseCreatorItemBonusType::Speed;
        switch (pick->bonusType) {
            case HorseCreatorItemBonusType::Jumping:
                baseJumpHeight += 3 * addedBaseJumpHeightPerLevel;
                entry = 1;
                t = HorseCreatorItemBonusType::Jumping;
                break;
            case HorseCreatorItemBonusType::Stamina:
                maxStamina += 3 * addedMaxStaminaPerLevel;
                staminaGainPerSecond += 3 * addedStaminaGainPerSecondPerLevel;
                // The larger tank is filled at once.
                stamina = maxStamina;
                entry = 0;
                t = HorseCreatorItemBonusType::Stamina;
                break;
            case HorseCreatorItemBonusType::Speed:
                maxDeltaHorseSpeed += 3 * addedMaxDeltaHorseSpeedPerLevel;
                boost += 3 * addedBoostPerLevel;
                entry = 2;
                t = HorseCreatorItemBonusType::Speed;
                break;
        }
        if (entry < static_cast<int>(bonusBadges.size()) && bonusBadges[entry]) {
            bonusBadges[entry]->setActive(true);
            // Bonuses of one kind add up: a second speed pick-up while the first still runs takes
            // the badge from 3 to 6.
            if (auto* b = bonusBadges[entry]->getComponent<HorseCreatorItemBonusBadge>()) b->setTypeAndBonus(t, b->bonus + 3);
        }
    } else {
        isInvincible = true;
        // A second one starts the time again instead of adding to it.
        timeSinceInvincibilityStart = 0;
    }
    bool anyLeft = false;
    // Searched after PickUpCowntdown has switched this pick-up off; before that it would still
    // count as left and the last one could not complete the set.
    for (GameObject* o : world().findAllWithTag(riding_tags::kPickUp))
        if (auto* p = o->getComponent<PickUp>(); p && p->available()) anyLeft = true;
    if (!anyLeft && data) {
        data->audiobookBadgeProgress->pickedUpAllPickups = true;
        save();
    }
}

// Takes back exactly what ApplyPickUp added, so the amounts in both must stay equal. Invincibility
// is ignored here because timers ends it.
void RidingGameManager::RemovePickUpBonus(GameObject* obj) {
    auto* pick = obj ? obj->getComponent<PickUp>() : nullptr;
    if (!pick || pick->type != PickUpType::Bonus) return;
    int entry = 0;
    switch (pick->bonusType) {
        case HorseCreatorItemBonusType::Jumping:
            baseJumpHeight -= 3 * addedBaseJumpHeightPerLevel;
            entry = 1;
            break;
        case HorseCreatorItemBonusType::Stamina:
            maxStamina -= 3 * addedMaxStaminaPerLevel;
            staminaGainPerSecond -= 3 * addedStaminaGainPerSecondPerLevel;
            // Cuts the filling to the smaller tank; stamina already below the maximum is left
            // alone.
            stamina = std::min(stamina, maxStamina);
            entry = 0;
            break;
        case HorseCreatorItemBonusType::Speed:
            maxDeltaHorseSpeed -= 3 * addedMaxDeltaHorseSpeedPerLevel;
            boost -= 3 * addedBoostPerLevel;
            entry = 2;
            break;
    }
    if (entry < static_cast<int>(bonusBadges.size()) && bonusBadges[entry])
        if (auto* b = bonusBadges[entry]->getComponent<HorseCreatorItemBonusBadge>()) {
            b->setTypeAndBonus(b->type, b->bonus - 3);
            // The badge stays while another bonus of its kind is running and goes when the sum
            // reaches zero.
            if (b->bonus <= 0) bonusBadges[entry]->setActive(false);
        }
}

void RidingGameManager::MagnetizeFloater() {
    // frameStep caps the shadow at the floater's height, so afterwards the shadow can rise no
    // faster than the floater drifts up.
    if (floater && shadow) floater->transform().setPosition(shadow->transform().position());
}

// ---- pause, help, tutorial

void RidingGameManager::PausUnPause() {
    if (finished) return;
    paused = !paused;
    if (!paused) {
        setAnimatorSpeeds(0.75f, 1);
        if (auto* pod = PinkOfDeath::find()) pod->hide();
        // Step 4 is the help that showHelp starts. Resuming by the pause button has to end it, or
        // it would talk on over the ride.
        if (tutorials.size() > 4 && tutorials[4])
            if (auto* t = tutorials[4]->getComponent<Tutorial>(); t && t->running) t->StopTutorial();
    } else {
        setAnimatorSpeeds(0.0001f, 0);
        zeroHorseVelocity();
        if (auto* pod = PinkOfDeath::findOrCreate()) pod->show();
    }
}

void RidingGameManager::showHelp() {
    if (finished) return;
    // Set and not toggled, so asking for help during a pause keeps the game paused.
    paused = true;
    zeroHorseVelocity();
    setAnimatorSpeeds(0.0001f, 0);
    if (tutorials.size() > 4 && tutorials[4]) {
        if (auto* t = tutorials[4]->getComponent<Tutorial>()) {
            t->quittable = true;
            if (speechOn())
                t->StartTutorial();
            else
                startRoutine(voiceOffTutorialEnd(tutorials[4]));
        }
    }
}

void RidingGameManager::stopForTutorial(int k) {
    paused = true;
    if (pauseBtn) pauseBtn->setActive(false);
    zeroHorseVelocity();
    setAnimatorSpeeds(0.0001f, 0);
    // An index outside the list gives a null step, which counts as finished a frame later, so the
    // ride does not stay paused.
    GameObject* step = k >= 0 && k < static_cast<int>(tutorials.size()) ? tutorials[k] : nullptr;
    auto* t = step ? step->getComponent<Tutorial>() : nullptr;
    // With the voices off a step says nothing and never ends by itself: it counts as done.
    if (t && speechOn())
        t->StartTutorial();
    else
        startRoutine(voiceOffTutorialEnd(step));
}

Routine RidingGameManager::voiceOffTutorialEnd(GameObject* step) {
    // Waiting a frame lets the caller finish first: ApplyPickUp, for one, still has its bonus to
    // hand out.
    co_await waitFrames(1);
    onTutorialFinished(step);
}

void RidingGameManager::onTutorialFinished(GameObject* b) {
    // A step that ends after the finish must not set the ride going again.
    if (finished) return;
    paused = false;
    setAnimatorSpeeds(0.75f, 1);
    // The pause button, hidden by each step, returns after step 3, the one that the first pick-up
    // starts.
    if (b && tutorials.size() > 3 && b == tutorials[3] && pauseBtn) pauseBtn->setActive(true);
    auto data = LumoControl::control ? LumoControl::control->saveData : nullptr;
    // Each finished step queues the next while tutorialProgress is at most 1, so this chain goes
    // no further than step 2.
    if (data && data->tutorialState == 4 && tutorialProgress <= 1) startRoutine(PlayNextTutorial());
}

Routine RidingGameManager::PlayNextTutorial() {
    // Four seconds of riding between one step and the next.
    co_await waitSeconds(4);
    tutorialProgress += 1;
    stopForTutorial(tutorialProgress);
}

Routine RidingGameManager::PlayFirstSound() {
    co_await waitFrames(2);
    auto data = LumoControl::control ? LumoControl::control->saveData : nullptr;
    if (data && data->tutorialState == 4) {
        stopForTutorial(0);
    } else {
        sayRandom(joined(numbered("start_", 1, 4, "y"), numbered("startr_", 1, 4, "i")), false);
    }
}

void RidingGameManager::ContinueTournament() {
    LumoControl* c = LumoControl::control;
    // A second press would raise the track number again and skip a track.
    if (!c || continued_) return;
    continued_ = true;
    c->tournamentCurrentTrack += 1;
    // Tracks are numbered 0 to 2, so the third one leads to the tournament's result.
    sceneflow::changeScene(c->tournamentCurrentTrack > 2 ? "TournamentResult" : "PreGameScreen", false);
}

// ---- results and standings

void RidingGameManager::ShowResults() {
    LumoControl* c = LumoControl::control;
    auto data = c ? c->saveData : nullptr;
    // Finishing ends the riding tutorial even if no pick-up was taken.
    if (data && data->tutorialState == 4) data->tutorialState = 5;
    if (horseInfo) horseInfo->finishedRaces += 1;
    if (c && data) {
        if (obstaclesHit == 0 && c->tournament == 2) data->audiobookBadgeProgress->jumpingWithoutCrash = true;
        if (c->tournamentCurrentTrack == 2) {
            // The range check protects finishedCub from an index outside its three entries.
            if (horseInfo && c->tournament >= 0 && c->tournament < 3) horseInfo->finishedCub[c->tournament] = true;
            if (c->tournament == 1 && c->tournamentLength == 2) data->audiobookBadgeProgress->finishedLongTournament = true;
        }
    }
    save();

    if (auto* pod = PinkOfDeath::findOrCreate()) pod->show();
    paused = true;
    // Besides stopping the updates, this makes pausing, help, jumps, hits and pick-ups return
    // early, so the result stands.
    finished = true;
    if (ui) ui->setActive(false);
    if (horse) horse->setActive(false);
    CustomAxisInput::reset();

    resultEntries.clear();
    // The id -1 marks the player; opponents use their index.
    resultEntries.push_back({-1, timeSinceStart});
    for (GameObject* o : opponents)
        if (auto* op = o->getComponent<RidingGameOpponent>()) resultEntries.push_back({op->opponentIndex, op->finishTime});
    sortResults(resultEntries);

    if (results) results->setActive(true);
    int place = 0;
    for (size_t k = 0; k < resultsEntries.size() && k < resultEntries.size(); ++k) {
        auto* row = resultsEntries[k] ? resultsEntries[k]->getComponent<RidingGameResultsEntry>() : nullptr;
        if (!row) continue;
        const ResultsEntry& e = resultEntries[k];
        if (e.id < 0) {
            row->FillEntry(0, horseInfo, e.time);
        } else {
            row->FillEntry(e.id, nullptr, e.time);
        }
    }
    // The place is taken from the sorted list and not from the rows, so a missing row cannot
    // change it. It counts from 0.
    for (size_t k = 0; k < resultEntries.size(); ++k)
        if (resultEntries[k].id < 0) place = static_cast<int>(k);
    playEffect("Audio/SFX/riding_cheer");
    sayRandom(placeClips(place), true);
}

std::vector<std::string> RidingGameManager::placeClips(int place) {
    // Place 0 gets cheers, places 1 and 2 praise, and anything lower encouragement.
    if (place == 0) return joined(numbered("misc_cheer_nr", 1, 7, "y"), numbered("misc_cheer_nr", 8, 14, "i"));
    if (place <= 2) return joined(numbered("misc_like_nr", 1, 6, "y"), numbered("misc_like_nr", 8, 13, "i"));
    return joined(numbered("misc_motivation_nr", 1, 5, "y"), numbered("misc_motivation_nr", 6, 10, "i"));
}

void RidingGameManager::addStagePoints(const std::vector<ResultsEntry>& sorted, std::vector<StandingEntry>& standings) {
    // The list must already be sorted by time, because the index is the place. A rider with 9
    // points who wins goes to 15; on equal scores the earlier order in the standings holds.
    for (size_t k = 0; k < sorted.size(); ++k)
        for (auto& s : standings)
            if (s.id == sorted[k].id) s.score += pointsForPlace(static_cast<int>(k));
    std::stable_sort(standings.begin(), standings.end(),
                     [](const StandingEntry& a, const StandingEntry& b) { return a.score > b.score; });
}

void RidingGameManager::ShowStandings() {
    LumoControl* c = LumoControl::control;
    // Showing the standings also awards points, so a second call would pay this track twice.
    if (!c || standingsShown_) return;
    standingsShown_ = true;
    // A stage opened without the tournament screen has no standings yet: every rider of
    // the results starts at 0, in the results' id order.
    for (const ResultsEntry& e : resultEntries) {
        bool known = false;
        for (const StandingEntry& s : c->tournamentStandings) known = known || s.id == e.id;
        if (!known) c->tournamentStandings.push_back(StandingEntry{e.id, 0});
    }
    // Follows the loop above, since riders without an entry would get no points. The list belongs
    // to the control object, so the totals carry over to the next track.
    addStagePoints(resultEntries, c->tournamentStandings);
    if (results) results->setActive(false);
    if (standings) standings->setActive(true);
    for (size_t k = 0; k < standingsEntries.size() && k < c->tournamentStandings.size(); ++k) {
        auto* row = standingsEntries[k] ? standingsEntries[k]->getComponent<RidingGameStandingsEntry>() : nullptr;
        if (!row) continue;
        const StandingEntry& s = c->tournamentStandings[k];
        if (s.id < 0)
            row->FillEntry(0, horseInfo, s.score);
        else
            row->FillEntry(s.id, nullptr, s.score);
    }
    std::vector<std::string> clips;
    // Tracks 0 and 1 draw on the feedback clips; the last track uses the reward clips.
    if (c->tournamentCurrentTrack < 2) {
        for (int n = 1; n <= 5; ++n)
            for (const char* k : {"y", "i"}) clips.push_back("highscore_feedback_0" + std::to_string(n) + "_" + k);
    } else {
        for (int n = 1; n <= 4; ++n)
            for (const char* k : {"y", "i"}) clips.push_back("highscore_reward_0" + std::to_string(n) + "_" + k);
    }
    sayRandom(clips, true);
}
