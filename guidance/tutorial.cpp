/*
 * Runs one guided step from the host's first word to the report that the step is done.
 * StartTutorial clears the timetable, lets the badge speak and sets the clock that update compares
 * with the segments' times. The end comes from the badge: its finished message leads to
 * badgeFinished, which cleans up and tells the scene manager. StopTutorial takes the same path
 * after cutting the badge off, and a release on the quitter calls it.
 */
#include "guidance/tutorial.h"

#include "core/lumo_control.h"
#include "engine/animator.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/particles.h"
#include "engine/physics.h"
#include "engine/renderers.h"
#include "engine/time.h"
#include "engine/world.h"
#include "guidance/explain_badge.h"

using namespace eng;

namespace {
// Without a controller or save data speech counts as on, so a scene run on its own still plays its
// step.
bool speechOn() {
    auto* c = LumoControl::control;
    return !c || !c->saveData || c->saveData->speechActive;
}
void setAnimatorEnabled(GameObject* o, bool on) {
    if (!o) return;
    if (auto* a = o->getComponent<Animator>()) a->setEnabled(on);
}
}  // namespace

Tutorial::Tutorial() {
    // The message arrives here because StartTutorial passes its own object to talk as the
    // delegate. The voice clip therefore decides when the step ends, not the last segment.
    on("BadgeFinishedTalking", [this] { badgeFinished(); });
}

bool Tutorial::isMapPlace(const GameObject* o) { return o && o->getComponentByName("MapPlaceBtn") != nullptr; }

void Tutorial::start() {
    resetSegments();
    if (startImmediately) StartTutorial();
}

void Tutorial::resetSegments() {
    for (auto& s : segments) {
        if (s.animation) {
            // Deactivating a map place would take the place itself off the map, so just its
            // animator is switched off.
            if (isMapPlace(s.animation))
                setAnimatorEnabled(s.animation, false);
            else
                s.animation->setActive(false);
        }
        s.isPlaying = false;
        s.finished = false;
        s.startedAt = 0;
    }
}

void Tutorial::StartTutorial() {
    if (!speechOn()) {
        // No host speaks this step, so nothing would ever end it: it counts as done on the
        // next frame and the tour goes on without waiting for a line that does not play.
        startRoutine(silentStep());
        return;
    }
    secondsSinceStart = 0;
    running = true;
    resetSegments();
    if (explainBadge) {
        explainBadge->locked = true;
        explainBadge->talk(soundFile, gameObject(), false);
    }
    if (!mapAnimation.empty()) {
        if (GameObject* map = world().findWithTag("Map")) {
            if (auto* a = map->getComponent<Animator>()) {
                a->setEnabled(true);
                a->play(mapAnimation);
            }
        }
    }
    // resetSegments has just switched these animators off, and update only calls play on them, so
    // they must be enabled again here.
    for (auto& s : segments)
        if (isMapPlace(s.animation)) setAnimatorEnabled(s.animation, true);
    if (quittable) {
        // A second start before the first has ended would otherwise leave two catchers, with only
        // the newer one reachable for removal.
        destroyQuitter();
        tutorialQuitter = world().instantiate("Prefabs/General/TutorialQuitter");
        if (tutorialQuitter)
            if (auto* q = tutorialQuitter->getComponent<TutorialQuitter>()) q->tutorial = this;
    }
}

Routine Tutorial::silentStep() {
    // The one-frame wait lets StartTutorial return to its caller before the manager is told that
    // the step is over.
    co_await waitFrames(1);
    if (GameObject* mgr = world().findWithTag("SceneManager")) mgr->sendMessage("TutorialFinished", gameObject(), false);
}

void Tutorial::update() {
    if (!running) return;
    secondsSinceStart += Time::get().deltaTime();
    for (auto& s : segments) {
        if (!s.animation) continue;
        const bool place = isMapPlace(s.animation);
        if (s.startTime <= secondsSinceStart && !s.isPlaying && !s.finished) {
            s.animation->setActive(true);
            s.isPlaying = true;
            s.startedAt = secondsSinceStart;
            if (place)
                if (auto* a = s.animation->getComponent<Animator>()) a->play("MapPlaceIn");
        }
        // With startTime 2 and duration 3 a highlight appears on the first frame at or after 2 and
        // ends on the first at or after 5. The end counts from startTime, so a late frame does not
        // prolong it. Map places are left out and stay playing until resetSegments.
        if (s.isPlaying && !s.finished && !place && secondsSinceStart - s.startTime >= s.duration) {
            if (s.particleSystem)
                s.particleSystem->stop();
            else
                s.animation->setActive(false);
            s.finished = true;
            s.isPlaying = false;
        }
    }
}

void Tutorial::badgeFinished() {
    if (explainBadge) explainBadge->hideBadge();
    if (!mapAnimation.empty()) setAnimatorEnabled(world().findWithTag("Map"), false);
    resetSegments();
    if (GameObject* mgr = world().findWithTag("SceneManager"))
        mgr->sendMessage("TutorialFinished", gameObject(), false);
    if (quittable) destroyQuitter();
    running = false;
}

void Tutorial::StopTutorial() {
    if (explainBadge) explainBadge->forceQuit(true, true);
    // Called directly, so the step ends at once instead of waiting for the badge's message.
    badgeFinished();
}

void Tutorial::destroyQuitter() {
    if (tutorialQuitter) {
        world().destroy(tutorialQuitter);
        tutorialQuitter = nullptr;
    }
}

void TutorialQuitter::awake() {
    // Awake adds the gesture so that onEnable finds one to subscribe to.
    if (!getComponent<ReleaseGesture>()) gameObject()->addComponent<ReleaseGesture>();
}

void TutorialQuitter::onEnable() {
    if (auto* g = getComponent<ReleaseGesture>())
        sub_ = g->onCompleted([this](Gesture&) {
            if (tutorial) tutorial->StopTutorial();
        });
}

void TutorialQuitter::onDisable() {
    // A zero sub_ means no subscription; clearing it keeps a later disable from unsubscribing
    // twice.
    if (auto* g = getComponent<ReleaseGesture>(); g && sub_) g->unsubscribe(sub_);
    sub_ = 0;
}

namespace {
// An invisible catcher over the whole screen, above everything but the badge.
GameObject* buildTutorialQuitter(World& w, GameObject* parent) {
    GameObject* o = w.create("TutorialQuitter", parent);
    auto* col = o->addComponent<BoxCollider2D>();
    col->setSize({80, 40});
    o->addComponent<TutorialQuitter>();
    // The catcher sorts with the interface so it is hit before the content behind it.
    auto* r = o->addComponent<SpriteRenderer>();
    r->setSortingLayer("UI");
    r->setSortingOrder(70);
    return o;
}
}  // namespace
LUMO_PREFAB("Prefabs/General/TutorialQuitter", buildTutorialQuitter);
