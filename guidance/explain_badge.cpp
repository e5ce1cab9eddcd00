/*
 * Plays a spoken line on a badge, with a speaker portrait, a talk icon and a caption bubble, and
 * asks the audiobook player to pause meanwhile. talk() sets this up and starts a routine that
 * waits out the clip and calls endTalk(), which clears up and messages the delegate. forceQuit()
 * ends a talk early with the same message, while onDisable() cleans up after a cut-off talk
 * without one. These paths share the talking flag, which also tells onDisable() whether the
 * audiobook still has to be restored. Captions pass through showCaption(), which lays them out
 * against the screen or inside a room set from outside.
 */
#include "guidance/explain_badge.h"

#include <algorithm>
#include <cmath>

#include "core/lumo_control.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/camera.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/log.h"
#include "engine/physics.h"
#include "engine/random.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "guidance/voice_lines.h"
#include "ui/button.h"
#include "ui/scene_kit.h"

using namespace eng;

namespace {
void playState(GameObject* o, const char* state) {
    if (!o) return;
    if (auto* a = o->getComponent<Animator>()) a->play(state);
}
// Without a control object or save data this gives 0, which passes both limits below, so the badge
// works before a game is loaded.
int tutorialState() {
    auto* c = LumoControl::control;
    return c && c->saveData ? c->saveData->tutorialState : 0;
}
bool speechActive() {
    auto* c = LumoControl::control;
    return !c || !c->saveData || c->saveData->speechActive;
}
}  // namespace

// A press ends the talk but leaves the badge active, since kill is false. While locked is set,
// presses do nothing.
ExplainBadge::ExplainBadge() {
    on("ButtonPressed", [this] {
        if (!locked) forceQuit(false, false);
    });
}

// With speech switched off, tutorial states up to 9 still talk and states up to 11 still show the
// badge. In states 10 and 11 it can therefore appear but stays silent.
bool ExplainBadge::speechAllows() { return speechActive() || tutorialState() <= 9; }
bool ExplainBadge::mayShow() { return speechActive() || tutorialState() <= 11; }

// The speaker is the part after the last underscore: "intro_yi" gives "yi", while "intro_3" gives
// an empty key and so the neutral portrait. A name without an underscore is compared whole.
std::string ExplainBadge::speakerKeyOf(const std::string& clip) {
    auto p = clip.rfind('_');
    std::string last = p == std::string::npos ? clip : clip.substr(p + 1);
    return (last == "y" || last == "i" || last == "yi") ? last : std::string();
}

void ExplainBadge::talk(const std::vector<std::string>& files, GameObject* delegate, bool invisible) {
    if (files.empty()) return;
    talk(files[Random::get().range(0, static_cast<int>(files.size()))], delegate, invisible);
}

// When speech is not allowed this returns before changing any state, and the delegate gets no
// message. Otherwise the new file and delegate replace those of a talk still running.
void ExplainBadge::talk(const std::string& soundFile, GameObject* delegate, bool invisible) {
    if (!speechAllows()) return;
    currentSoundFile = soundFile;
    badgeDelegate_ = delegate;
    if (LumoControl::control) LumoControl::control->forceExplainBadgesToQuit(this, true, false);
    invisible_ = invisible;
    if (!gameObject()->activeSelf()) {
        // Both branches do activate the badge here: speechAllows() has passed, and its limit of 9
        // lies within the 11 that mayShow() tests.
        if (invisible)
            enableBadge();
        else
            showBadge();
    }
    // The old talk's endRoutine() would otherwise still fire and cut the new line short.
    if (talking) stopAllRoutines();

    // Must run before activePortrait_ is cleared, because it reaches the portrait through that
    // pointer; otherwise the portrait would stay frozen in mid-nod.
    restPortrait();
    activePortrait_ = nullptr;
    for (GameObject* p : {yolaBadge, ilvyBadge, yolaIlvyBadge, neutralBadge})
        if (p) p->setActive(false);
    // An invisible talk is a voice-over: not even the round frame shows, and the badge
    // does not catch the touches meant for the screen below it.
    if (auto* frame = getComponent<SpriteRenderer>()) frame->setEnabled(!invisible);
    if (auto* hit = getComponent<BoxCollider2D>()) hit->setEnabled(!invisible);
    if (invisible) {
        if (talkIcon) talkIcon->setActive(false);
    } else {
        // The neutral portrait also stands in when the key is known but that host's portrait is
        // not set.
        std::string key = speakerKeyOf(soundFile);
        GameObject* portrait = key == "i" ? ilvyBadge : key == "y" ? yolaBadge : key == "yi" ? yolaIlvyBadge : nullptr;
        if (!portrait) portrait = neutralBadge;
        if (portrait) portrait->setActive(true);
        activePortrait_ = portrait;
        bobTime_ = 0;
        if (talkIcon) talkIcon->setActive(true);
    }
    tellAudiobook("HostPausesAudiobook", false);

    talking = true;
    startRoutine(iconRoutine());
    auto* src = getComponent<AudioSource>();
    AudioClipPtr clip = Resources::get().clip("Audio/Speech/" + currentSoundFile);
    if (!clip) {
        // A line without a recording must never stall a screen: end the talk next frame.
        log("ExplainBadge: no voice clip 'Audio/Speech/" + currentSoundFile + "'");
        if (src) src->setClip(nullptr);
        startRoutine(endRoutine(0.f));
        return;
    }
    if (src) {
        src->setClip(clip);
        src->loop = false;
        src->play();
    }
    if (!invisible || captionsForVoiceOvers) showCaption(VoiceLines::text(currentSoundFile));
    // The end is timed from the clip's length, not from the audio source, so the talk also ends
    // when the badge has no source.
    startRoutine(endRoutine(clip->length + kTrailingPause));
}

Routine ExplainBadge::iconRoutine() {
    co_await waitSeconds(0.01);
    playState(talkIcon, "talk");
}

Routine ExplainBadge::endRoutine(float after) {
    co_await waitSeconds(after);
    endTalk();
}

// portraitRest_ holds a valid position only while portraitMoved_ is true, hence the check. The
// scale goes back to 1, so portraits are expected to rest at that size.
void ExplainBadge::restPortrait() {
    if (activePortrait_ && portraitMoved_) {
        activePortrait_->transform().setLocalPosition(portraitRest_);
        activePortrait_->transform().setLocalScale({1.f, 1.f, 1.f});
    }
    portraitMoved_ = false;
}

void ExplainBadge::update() {
    GameObject* p = speakingPortrait();
    if (!p) {
        restPortrait();
        return;
    }
    // The rest position is taken once, before the first nod. Each frame is then placed relative to
    // it, so the offsets never add up to a drift.
    if (!portraitMoved_) {
        portraitRest_ = p->transform().localPosition();
        portraitMoved_ = true;
    }
    // A lively nod about two and a half times a second, like someone telling a story.
    bobTime_ += Time::get().deltaTime();
    // The absolute sine peaks every 0.4 seconds. At 0.2 s beat is 1, giving 0.09 up, 1.025 wide
    // and 0.98 high; at 0.4 s the portrait is back at rest.
    const float beat = std::fabs(std::sin(bobTime_ * 3.14159f * 2.5f));
    p->transform().setLocalPosition({portraitRest_.x, portraitRest_.y + 0.09f * beat, portraitRest_.z});
    p->transform().setLocalScale({1.f + 0.025f * beat, 1.f - 0.02f * beat, 1.f});
}

// The message goes out last, when flags, sound and caption are already settled, so a receiver that
// starts the next line has nothing undone behind it. This path also clears locked, which
// forceQuit() leaves alone.
void ExplainBadge::endTalk() {
    talking = false;
    locked = false;
    if (auto* src = getComponent<AudioSource>()) {
        src->stop();
        src->setClip(nullptr);
    }
    playState(talkIcon, "nottalk");
    hideCaption();
    tellAudiobook("HostRestoresAudiobook", false);
    if (badgeDelegate_) badgeDelegate_->sendMessage("BadgeFinishedTalking", gameObject(), false);
}

void ExplainBadge::forceQuit(bool dontTellAudioBook, bool kill) {
    // Also cancels a waiting iconRoutine(), which could otherwise set the icon back to "talk"
    // after the quit.
    stopAllRoutines();
    if (GameObject* t = world().findWithTag("Tutorial")) playState(t, "nothing");
    // Cleared before the kill below, so that onDisable() does not send a restore message of its
    // own and dontTellAudioBook is respected.
    talking = false;
    playState(talkIcon, "nottalk");
    if (auto* src = getComponent<AudioSource>()) {
        src->stop();
        src->setClip(nullptr);
    }
    hideCaption();
    if (!dontTellAudioBook) tellAudiobook("HostRestoresAudiobook", false);
    if (kill) gameObject()->setActive(false);
    // Sent even if nothing was being said, and also after a kill.
    if (badgeDelegate_) badgeDelegate_->sendMessage("BadgeFinishedTalking", gameObject(), false);
}

void ExplainBadge::showBadge() {
    if (mayShow()) gameObject()->setActive(true);
}

void ExplainBadge::enableBadge() {
    if (mayShow()) gameObject()->setActive(true);
}

void ExplainBadge::hideBadge() {
    // An invisible talk switched the icon off; turning it on here leaves it ready for the next
    // time the badge is shown.
    if (invisible_ && talkIcon) talkIcon->setActive(true);
    gameObject()->setActive(false);
}

void ExplainBadge::disableBadge() { gameObject()->setActive(false); }

void ExplainBadge::onDisable() {
    // Tested before the flag is cleared: after endTalk() or forceQuit() it is already false, so
    // the audiobook is not told twice.
    if (talking) tellAudiobook("HostRestoresAudiobook", true);
    // The clip and the waits end with the object; a cut-off talk sends no message.
    talking = false;
    if (auto* src = getComponent<AudioSource>()) src->stop();
    hideCaption();
}

void ExplainBadge::tellAudiobook(const char* message, bool onlyActive) {
    (void)onlyActive;  // tag searches only ever see active objects
    if (GameObject* p = world().findWithTag("AudiobookPlayer")) p->sendMessage(message, {}, false);
}

void ExplainBadge::setCaptionsSuppressed(bool suppressed) {
    // Set before the loop because showCaption() checks it; otherwise lifting the suppression would
    // bring no caption back. Inactive badges are not found by the tag search, but onDisable() has
    // already hidden their captions.
    captionsSuppressed_ = suppressed;
    for (GameObject* o : World::get().findAllWithTag("ExplainBadge"))
        for (auto* b : o->getComponents<ExplainBadge>()) {
            if (suppressed)
                b->hideCaption();
            else if (b->talking && (!b->invisible_ || b->captionsForVoiceOvers))
                b->showCaption(VoiceLines::text(b->currentSoundFile));
        }
}

// A visible caption is laid out again at once; otherwise the room takes effect with the next
// caption.
void ExplainBadge::setCaptionRoom(const CaptionRoom& room) {
    hasRoom_ = true;
    room_ = room;
    if (talking && caption && caption->activeSelf()) showCaption(VoiceLines::text(currentSoundFile));
}

void ExplainBadge::clearCaptionRoom() {
    if (!hasRoom_) return;
    hasRoom_ = false;
    // The layout without a room does not set width or letter size itself, so the values a room
    // changed must be put back here. A negative base width means none were saved yet.
    if (captionText && baseMaxWidth_ >= 0) {
        captionText->maxWidth = baseMaxWidth_;
        captionText->fontSize = baseFontSize_;
    }
    if (talking && caption && caption->activeSelf()) showCaption(VoiceLines::text(currentSoundFile));
}

namespace {
// In a room the bubble hugs its words a little closer.
constexpr float kCaptionPadX = 0.45f, kCaptionPadY = 0.22f, kSmallestLetters = 0.72f;
}

// Works in world units and converts at the end. Example: a badge at x 6 with w 4 and padX 0.45 has
// a bubble 4.9 wide, wanted at 1.75; a room ending at 3 pulls its centre to 0.55. At badge scale 1
// that is a local x of -5.45.
void ExplainBadge::placeInRoom(float w, float h, float padX, float padY) {
    const float bw = w + 2 * padX, bh = h + 2 * padY;
    // Beside the badge where the room allows, else as near to it as the room lets.
    const Vec3 at = transform().position();
    const bool onRight = at.x > 0;
    float x = onRight ? at.x - 1.8f - bw / 2 : at.x + 1.8f + bw / 2;
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A bubble wider than the room then starts at its left edge, and one too tall rests
    // on its bottom.
    x = std::clamp(x, room_.left + bw / 2, std::max(room_.left + bw / 2, room_.right - bw / 2));
    float y = std::clamp(at.y + 0.3f, room_.bottom + bh / 2, std::max(room_.bottom + bh / 2, room_.top - bh / 2));
    const Vec3 scale = transform().lossyScale();
    const float sx = std::abs(scale.x) > 1e-4f ? std::abs(scale.x) : 1.f;
    const float sy = std::abs(scale.y) > 1e-4f ? std::abs(scale.y) : 1.f;
    caption->transform().setLocalScale({1 / sx, 1 / sy, 1});
    caption->transform().setLocalPosition({(x - at.x) / sx, (y - at.y) / sy, 0});
}

void ExplainBadge::showCaption(const std::string& text) {
    if (!caption || !captionText || text.empty() || captionsSuppressed_) return;
    // The original width and letter size are saved once, before a room layout overwrites them.
    if (baseMaxWidth_ < 0) {
        baseMaxWidth_ = captionText->maxWidth;
        baseFontSize_ = captionText->fontSize;
    }
    if (hasRoom_) {
        const float roomW = room_.right - room_.left - 2 * kCaptionPadX;
        const float roomH = room_.top - room_.bottom - 2 * kCaptionPadY;
        // A base width of 0 or less counts as no limit. With a base of 11.5 and a room 8 wide, the
        // text gets 8 - 0.9 = 7.1.
        captionText->maxWidth = std::max(1.f, baseMaxWidth_ > 0 ? std::min(baseMaxWidth_, roomW) : roomW);
        // Starts again from the full size, or the shrinking of earlier captions would add up.
        captionText->fontSize = baseFontSize_;
        captionText->setText(text);
        // Smaller letters, a step at a time, until the words fit the room's height.
        for (int step = 0; step < 6 && captionText->height() > roomH; ++step) {
            // Letters of 0.5 go to 0.47, then 0.4418, and stop at 0.36, the 0.72 floor, which the
            // sixth step reaches. Text still too tall is shown at that size.
            captionText->fontSize = std::max(baseFontSize_ * kSmallestLetters, captionText->fontSize * 0.94f);
            captionText->setText(text);
        }
        const float w = std::min(captionText->width(), captionText->maxWidth);
        const float h = captionText->height();
        if (captionBubble) {
            captionBubble->size = {w + 2 * kCaptionPadX, h + 2 * kCaptionPadY};
            captionBubble->flipX = transform().position().x > 0;
        }
        placeInRoom(w, h, kCaptionPadX, kCaptionPadY);
        caption->setActive(true);
        return;
    }
    captionText->setText(text);
    // The bubble opens towards the middle of the screen.
    const bool onRight = transform().position().x > 0;
    const float w = std::min(captionText->width(), captionText->maxWidth > 0 ? captionText->maxWidth : 100.f);
    const float h = captionText->height();
    const float padX = 0.5f, padY = 0.35f;
    if (captionBubble) {
        captionBubble->size = {w + 2 * padX, h + 2 * padY};
        captionBubble->flipX = onRight;
    }
    // The bubble keeps the same size on screen however large the badge is drawn.
    const Vec3 scale = transform().lossyScale();
    const float sx = std::abs(scale.x) > 1e-4f ? std::abs(scale.x) : 1.f;
    const float sy = std::abs(scale.y) > 1e-4f ? std::abs(scale.y) : 1.f;
    // Only the 1.5 grows with the badge. For w 4 the offset is 4.3 at scale 1 and 5.8 at scale 2,
    // which the division below turns into a local 2.9.
    const float worldOffset = 1.5f * sx + 0.3f + padX + w / 2;
    // Beside the badge, a little above its middle; a tall bubble of a badge near the
    // screen's lower or upper edge moves up or down so all of its words stay on screen.
    const float halfH = h / 2 + padY, screenHalfH = 7.68f - 0.1f;
    const float badgeY = transform().position().y;
    float bubbleY = badgeY + 0.3f;
    // With h 3, halfH is 1.85 and the lowest centre -5.73, so a badge at y -7 has its bubble
    // raised from -6.7 to there. The limits are world heights around y 0.
    bubbleY = std::max(bubbleY, -screenHalfH + halfH);
    // If the bubble is taller than the screen, the inner max makes both limits equal and its lower
    // edge stays in view.
    bubbleY = std::min(bubbleY, std::max(screenHalfH - halfH, -screenHalfH + halfH));
    caption->transform().setLocalScale({1 / sx, 1 / sy, 1});
    caption->transform().setLocalPosition({(onRight ? -worldOffset : worldOffset) / sx, (bubbleY - badgeY) / sy, 0});
    caption->setActive(true);
}

void ExplainBadge::hideCaption() {
    if (caption) caption->setActive(false);
}

namespace {
// A complete badge: frame, three portraits, the speech icon and the caption bubble.
GameObject* buildExplainBadge(World& w, GameObject* parent) {
    GameObject* root = scenekit::sprite(w, parent, "ExplainBadge", "Sprites/UI/host_badge_frame", {}, "UI", 60);
    root->setTag("ExplainBadge");
    root->addComponent<AudioSource>();
    auto* btn = root->addComponent<Button>();
    btn->sound = "";
    auto* badge = root->addComponent<ExplainBadge>();
    // Sorting orders stack the parts: portraits at 59 behind the frame at 60, then the icon, the
    // bubble and the text at 63.
    badge->yolaBadge = scenekit::sprite(w, root, "Yola", "Sprites/Hosts/host_y", {}, "UI", 59);
    badge->ilvyBadge = scenekit::sprite(w, root, "Ilvy", "Sprites/Hosts/host_i", {}, "UI", 59);
    badge->yolaIlvyBadge = scenekit::sprite(w, root, "YolaIlvy", "Sprites/Hosts/host_yi", {}, "UI", 59);
    badge->neutralBadge = scenekit::sprite(w, root, "NoHost", "Sprites/Hosts/host_none", {}, "UI", 59);
    badge->neutralBadge->setActive(false);
    GameObject* icon = scenekit::sprite(w, root, "TalkIcon", "Sprites/UI/speech_nottalk", {1.05f, -0.95f, 0}, "UI", 61);
    auto ctrl = std::make_shared<AnimatorController>();
    // The icon swells to 1.08 and back every half second, changing its picture halfway. The state
    // names must match the strings passed to playState().
    auto talkClip = std::make_shared<AnimClip>();
    talkClip->name = "talk";
    talkClip->length = 0.5f;
    talkClip->loop = true;
    talkClip->track("", AnimProp::ScaleX, {{0, 1.f}, {0.25f, 1.08f}, {0.5f, 1.f}});
    talkClip->track("", AnimProp::ScaleY, {{0, 1.f}, {0.25f, 1.08f}, {0.5f, 1.f}});
    talkClip->tracks.push_back(
        {"", AnimProp::Sprite, {}, {{0.f, "Sprites/UI/speech_talk-half"}, {0.25f, "Sprites/UI/speech_talk_2-half"}}});
    auto quietClip = std::make_shared<AnimClip>();
    quietClip->name = "nottalk";
    quietClip->length = 0.1f;
    // Writes scale 1 so that a talk stopped in mid-pulse does not leave the icon enlarged.
    quietClip->track("", AnimProp::ScaleX, {{0, 1.f}});
    quietClip->track("", AnimProp::ScaleY, {{0, 1.f}});
    quietClip->tracks.push_back({"", AnimProp::Sprite, {}, {{0.f, "Sprites/UI/speech_nottalk-half"}}});
    ctrl->addState("nottalk", quietClip);
    ctrl->addState("talk", talkClip);
    icon->addComponent<Animator>()->controller = ctrl;
    badge->talkIcon = icon;

    GameObject* cap = w.create("Caption", root);
    auto* bubble = cap->addComponent<SpriteRenderer>();
    bubble->setSprite(Resources::get().sprite("Sprites/UI/caption_bubble-half"));
    bubble->drawMode = SpriteRenderer::DrawMode::Sliced;
    bubble->setSortingLayer("UI");
    bubble->setSortingOrder(62);
    GameObject* txt = scenekit::text(w, cap, "CaptionText", "", {0, 0, 0}, 0.5f, "UI", 63);
    auto* tr = txt->getComponent<TextRenderer>();
    // The first showCaption() saves this width as the base that rooms can only narrow.
    tr->maxWidth = 11.5f;
    tr->alignment = TextRenderer::Align::Center;
    tr->color = Color::rgb8(60, 36, 20);
    badge->caption = cap;
    badge->captionText = tr;
    badge->captionBubble = bubble;
    cap->setActive(false);
    // The badge starts switched off; talk() or showBadge() activates it.
    root->setActive(false);
    return root;
}
}  // namespace
// The static registrar adds the builder during static initialisation, after which
// World::instantiate() can build a badge by this path.
LUMO_PREFAB("Prefabs/UI/ExplainBadge", buildExplainBadge);
