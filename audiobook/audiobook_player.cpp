/*
 * Plays the audiobook chapter by chapter and builds the panel that controls it. setChapter() loads
 * clip, texts and picture, and play() and pause() drive the audio source. While a chapter runs,
 * update() moves the seek bar, records the position in LumoControl's playerState and goes on to
 * the next chapter at the end. That record lets setPlayerState() bring the book back after a host
 * line or from a stored state. A locked chapter can be looked at but not started, and dragging the
 * knob takes the view away from update() until it is released.
 */
#include "audiobook/audiobook_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audiobook/audiobook_badges.h"
#include "audiobook/audiobook_player_buttons.h"
#include "core/lumo_control.h"
#include "core/save_data.h"
#include "engine/animator.h"
#include "engine/audio.h"
#include "engine/game_object.h"
#include "engine/gestures.h"
#include "engine/physics.h"
#include "engine/platform_services.h"
#include "engine/renderers.h"
#include "engine/resources.h"
#include "engine/world.h"
#include "horse/auto_sd_sprites.h"
#include "parents/parent_links.h"
#include "ui/button.h"
#include "ui/min_touch_size.h"
#include "ui/scene_kit.h"
#include "ui/tab.h"

using namespace eng;

namespace {
constexpr const char* kPlaySprite = "Sprites/UI/btn_play";
constexpr const char* kPauseSprite = "Sprites/UI/btn_pause";
constexpr const char* kLockedSprite = "Sprites/UI/btn_locked";
constexpr const char* kParentCheckTemplate = "Prefabs/General/ParentCheckDialog";

// Null without a controller or without loaded data, so callers have to test the result.
std::shared_ptr<LumoSaveData> save() {
    return LumoControl::control ? LumoControl::control->saveData : nullptr;
}
}  // namespace

AudiobookPlayer::AudiobookPlayer() {
    // A host line starts: the book waits, but the recorded state still says "playing", so
    // the end of the line brings it back.
    on("HostPausesAudiobook", [this] {
        // The test also protects the lock picture: pause() puts the play picture on the button,
        // and a locked chapter is already paused.
        if (!paused) pause(false);
    });
    on("HostRestoresAudiobook", [this] {
        if (LumoControl::control) setPlayerState(LumoControl::control->playerState);
    });
    on("ParentAccepted", [this] {
        // The check is closed before the address is looked at, so it also goes away when there is
        // nothing to open.
        closeParentCheck();
        const std::string url = videoChannelAddress();
        if (!url.empty()) PlatformServices::openURL(url);
    });
    on("ParentDenied", [this] { closeParentCheck(); });
}

// ---- chapters --------------------------------------------------------------

int AudiobookPlayer::chapterCount() {
    // Falls back to the built-in number when there is no save or its chapter list is empty, so the
    // panel can still page through the titles.
    auto s = save();
    return s && !s->audiobookChapters.empty() ? static_cast<int>(s->audiobookChapters.size())
                                              : kAudiobookChapterCount;
}

std::string AudiobookPlayer::chapterName(int chapter) {
    // The name in the save comes first; the built-in title serves for a missing save or an empty
    // entry. A number outside both gives an empty text.
    auto s = save();
    if (s && chapter >= 0 && chapter < static_cast<int>(s->audiobookChapters.size()) && s->audiobookChapters[chapter])
        return s->audiobookChapters[chapter]->name;
    if (chapter >= 0 && chapter < kAudiobookChapterCount) return std::string(kAudiobookChapterTitles[chapter]);
    return {};
}

bool AudiobookPlayer::chapterUnlocked(int chapter) {
    // Without a save every chapter counts as locked, although chapterCount() and chapterName()
    // still answer.
    auto s = save();
    if (!s || chapter < 0 || chapter >= static_cast<int>(s->audiobookChapters.size())) return false;
    return s->audiobookChapters[chapter] && s->audiobookChapters[chapter]->unlocked;
}

// The number is not padded here, unlike in the picture's path: chapter 3 is chapter_3 for the
// sound and chapter_03 for the picture.
std::string AudiobookPlayer::chapterClipPath(int chapter) { return "Audio/Audiobook/chapter_" + std::to_string(chapter); }

std::string AudiobookPlayer::timeText(float seconds) {
    if (!(seconds > 0)) seconds = 0;  // also NaN
    // Both parts are rounded down: 125.7 seconds give 2 minutes and 5 seconds, shown as 02:05 Min.
    const int minutes = static_cast<int>(std::floor(seconds / 60.f));
    const int secs = std::clamp(static_cast<int>(std::floor(seconds - 60.f * minutes)), 0, 59);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d Min.", minutes, secs);
    return buf;
}

std::string AudiobookPlayer::videoChannelAddress() {
    return ParentLinks::load().address(ParentLinks::kVideoChannel);
}

// ---- lifecycle -------------------------------------------------------------

void AudiobookPlayer::awake() {
    source_ = getComponent<AudioSource>();
    if (!source_) source_ = gameObject()->addComponent<AudioSource>();
    // Without looping the source stops at the end of its clip, and update() relies on that stop to
    // notice the end of a chapter.
    source_->loop = false;
    source_->playOnAwake = false;
    // A link that leads nowhere is not shown at all.
    if (extraTextBtn && videoChannelAddress().empty()) extraTextBtn->setActive(false);
}

void AudiobookPlayer::onEnable() {
    if (indicator)
        if (auto* pan = indicator->getComponent<PanGesture>()) {
            // The ids are kept because the handlers hold this object; onDisable() has to remove
            // them, or enabling the panel again would add a second set.
            panStartSub_ = pan->onStarted([this](Gesture& g) { panStarted(g); });
            panChangeSub_ = pan->onChanged([this](Gesture& g) { panChanged(g); });
            panEndSub_ = pan->onCompleted([this](Gesture& g) { panCompleted(g); });
        }
    if (extraTextBtn)
        if (auto* tap = extraTextBtn->getComponent<TapGesture>())
            tapSub_ = tap->onCompleted([this](Gesture&) { linkTapped(); });
}

void AudiobookPlayer::onDisable() {
    if (indicator)
        if (auto* pan = indicator->getComponent<PanGesture>())
            for (int* s : {&panStartSub_, &panChangeSub_, &panEndSub_})
                if (*s) pan->unsubscribe(*s);
    if (extraTextBtn)
        if (auto* tap = extraTextBtn->getComponent<TapGesture>(); tap && tapSub_) tap->unsubscribe(tapSub_);
    // Zero stands for no subscription. A drag cut off by hiding the panel gets no end event any
    // more, so scrubbing is cleared here; otherwise update() would stay in its early return.
    panStartSub_ = panChangeSub_ = panEndSub_ = tapSub_ = 0;
    scrubbing = false;
}

void AudiobookPlayer::update() {
    if (!source_) return;
    const bool playing = source_->isPlaying();
    // During a drag the finger owns knob and time text. Neither is refreshed from the source, and
    // no chapter change is made.
    if (scrubbing) {
        wasPlaying_ = playing;
        return;
    }
    // The source stops by itself at the very end of its clip; a frame that stepped past the
    // last 0.2 % must still count as the chapter's end.
    const bool ranOut = !playing && wasPlaying_ && !paused && source_->clip();
    if (playing || ranOut) {
        if (playing) {
            updatePlayerView();
        } else {
            // A source that has stopped may no longer report its last position. Time and share are
            // set to the end by hand, so the test below is sure to see a finished chapter.
            source_->setTime(source_->clipLength());
            updatePlayerView();
            playerPerc = 1.f;
        }
        if (playerPerc >= kChapterDone) {
            if (currentChapter < chapterCount() - 1)
                setChapter(currentChapter + 1);  // plays on when it is unlocked, shows the lock if not
            else
                pause(true);  // the last chapter stays at its end
        }
        // Recorded on each playing frame, so a host line that interrupts can be followed by a
        // return to the place last heard.
        updatePlayerState();
    }
    // Read again instead of reusing the value from above, since setChapter() or pause() may have
    // started or stopped the source meanwhile.
    wasPlaying_ = source_->isPlaying();
}

// ---- playback ----------------------------------------------------------------

void AudiobookPlayer::setChapter(int chapter) {
    // This range check is also what stops nextChapter() and prevChapter() at both ends of the
    // book.
    if (chapter < 0 || chapter >= chapterCount()) return;
    // Choosing the loaded chapter again keeps its position. setPlayerState() depends on this when
    // a host line ends within the same chapter.
    if (chapter == currentChapter && source_ && source_->clip()) return;
    currentChapter = chapter;
    if (prevBtn) prevBtn->setActive(chapter != 0);
    if (nextBtn) nextBtn->setActive(chapter != chapterCount() - 1);

    std::string name = chapterName(chapter);
    // A chapter name may contain line breaks; in this heading they become spaces.
    std::replace(name.begin(), name.end(), '\n', ' ');
    setText(chapterText, "Kapitel " + std::to_string(chapter + 1) + " - " + name);

    if (source_) {
        source_->setClip(Resources::get().clip(chapterClipPath(chapter)));
        source_->setTime(0);
    }
    // Forgets that the previous clip was running, so the change of clip is not taken for the end
    // of a chapter by the next update().
    wasPlaying_ = false;
    setText(totalText, timeText(source_ ? source_->clipLength() : 0.f));
    setText(progressText, timeText(0));
    playerPerc = 0;
    placeKnob(0);

    if (chapterPicture)
        if (auto* r = chapterPicture->getComponent<SpriteRenderer>()) {
            r->setSprite(Resources::get().sprite(scenekit::half(audiobookbadges::chapterPicturePath(chapter))));
            r->setColor(chapterUnlocked(chapter) ? Color::white() : Color{0.72f, 0.72f, 0.72f, 0.6f});
        }

    auto* ppb = playPauseBtn ? playPauseBtn->getComponent<AudiobookPlayPauseBtn>() : nullptr;
    if (chapterUnlocked(chapter)) {
        // The lock has to be lifted before play() is called, because play() asks chapterLocked(),
        // which reads this very flag.
        if (ppb) ppb->locked = false;
        if (!paused) {
            showPlayPauseSprite(kPauseSprite);
            play();
        } else {
            showPlayPauseSprite(kPlaySprite);
        }
    } else {
        if (ppb) ppb->locked = true;
        // The order matters: pause() puts the play picture on the button, so the lock picture has
        // to follow it. The recorded state becomes paused too, and later chapters do not start by
        // themselves.
        pause(true);
        showPlayPauseSprite(kLockedSprite);
    }
}

void AudiobookPlayer::play() {
    // Both refusals come before any change, so a refused call leaves the paused flag, the button
    // and the recorded state as they were.
    if (heldBack()) return;
    // A locked chapter cannot be started, whatever asks for it.
    if (chapterLocked()) return;
    paused = false;
    if (auto* ppb = playPauseBtn ? playPauseBtn->getComponent<AudiobookPlayPauseBtn>() : nullptr) ppb->paused = false;
    showPlayPauseSprite(kPauseSprite);
    if (source_ && source_->clip() && !source_->isPlaying()) {
        // Play at the very end of the book starts the last chapter over.
        const float len = source_->clipLength();
        // Without this step the source would start at its end, and update() would count the
        // chapter as finished again straight away.
        if (len > 0 && source_->time() >= len * kChapterDone) source_->setTime(0);
        source_->play();
    }
    updatePlayerState();
}

// With false the recorded state is left alone and keeps saying that the book plays, which is how
// an interruption differs from a pause the child chose.
void AudiobookPlayer::pause(bool withUpdate) {
    paused = true;
    if (auto* ppb = playPauseBtn ? playPauseBtn->getComponent<AudiobookPlayPauseBtn>() : nullptr) ppb->paused = true;
    showPlayPauseSprite(kPlaySprite);
    if (source_) source_->pause();
    if (withUpdate) updatePlayerState();
}

void AudiobookPlayer::nextChapter() { setChapter(currentChapter + 1); }
void AudiobookPlayer::prevChapter() { setChapter(currentChapter - 1); }

void AudiobookPlayer::updatePlayerView() {
    const float t = source_ ? source_->time() : 0.f;
    const float len = source_ ? source_->clipLength() : 0.f;
    setText(progressText, timeText(t));
    // A missing or empty clip gives 0 instead of a division by zero. At 50 of 200 seconds the
    // share is 0.25.
    playerPerc = len > 0 ? std::clamp(t / len, 0.f, 1.f) : 0.f;
    placeKnob(playerPerc);
}

void AudiobookPlayer::updatePlayerState() {
    if (!LumoControl::control || currentChapter < 0) return;
    AudiobookPlayerState& s = LumoControl::control->playerState;
    s.currentChapter = currentChapter;
    s.paused = paused;
    s.currentTime = source_ ? source_->time() : 0.f;
}

// Unlike updatePlayerState() this leaves the recorded paused flag alone. A knob moved during a
// host line thus changes where the book resumes, but not whether it does.
void AudiobookPlayer::recordPosition() {
    if (!LumoControl::control || currentChapter < 0) return;
    AudiobookPlayerState& s = LumoControl::control->playerState;
    s.currentChapter = currentChapter;
    s.currentTime = source_ ? source_->time() : 0.f;
}

void AudiobookPlayer::setPlayerState(const AudiobookPlayerState& state) {
    // A copy: setChapter may write the controller's state while it runs.
    const AudiobookPlayerState s = state;
    // The chapter comes first, because loading a clip sets the time to 0. The stored time is
    // applied afterwards, and play() starts from there when the state was not paused.
    setChapter(s.currentChapter);
    if (source_) source_->setTime(s.currentTime);
    updatePlayerView();
    if (!s.paused) play();
}

// ---- view ------------------------------------------------------------------

void AudiobookPlayer::showPlayPauseSprite(const std::string& path) {
    if (!playPauseBtn) return;
    // AutoSDSprites goes first when the button has one; otherwise the resolution suffix is added
    // here and the sprite is set directly.
    if (auto* sd = playPauseBtn->getComponent<AutoSDSprites>())
        sd->loadSprite(path);
    else if (auto* r = playPauseBtn->getComponent<SpriteRenderer>())
        r->setSprite(Resources::get().sprite(applyResolutionSuffix(path)));
}

void AudiobookPlayer::placeKnob(float fraction) {
    if (filler) filler->transform().setLocalScale({fraction, 1, 1});
    // Maps the share onto the bar with its middle at 0: 0 gives -kKnobRange, 0.5 gives 0 and 1
    // gives +kKnobRange. panChanged() calculates the same way back.
    if (indicator) indicator->transform().setLocalPosition({fraction * 2 * kKnobRange - kKnobRange, 0, 0});
}

void AudiobookPlayer::setText(GameObject* o, const std::string& text) {
    if (!o) return;
    if (auto* t = o->getComponent<TextRenderer>()) t->setText(text);
}

bool AudiobookPlayer::heldBack() const {
    // One component on the scene manager that asks for silence is enough. Without a manager, or
    // without such a component, nothing holds the book back.
    GameObject* mgr = world().findWithTag("SceneManager");
    if (!mgr) return false;
    for (auto* hold : mgr->getComponents<AudiobookPlaybackHold>())
        if (hold->holdsAudiobookPlayback()) return true;
    return false;
}

bool AudiobookPlayer::chapterLocked() const {
    auto* ppb = playPauseBtn ? playPauseBtn->getComponent<AudiobookPlayPauseBtn>() : nullptr;
    return ppb && ppb->locked;
}

// ---- seeking with the knob ---------------------------------------------------

void AudiobookPlayer::panStarted(Gesture& g) {
    if (!indicator) return;
    calculatedIndiPosistion = indicator->transform().localPosition();
    scrubbing = true;
    // The movement that started the drag counts too, so the knob stays under the finger.
    panChanged(g);
}

void AudiobookPlayer::panChanged(Gesture& g) {
    if (!indicator || !scrubbing) return;
    // The sum itself is not clamped, only the position shown. A finger that slid past the end must
    // come back the same way before the knob moves again, so the two stay together.
    calculatedIndiPosistion += g.deltaLocal();
    const float x = std::clamp(calculatedIndiPosistion.x, -kKnobRange, kKnobRange);
    indicator->transform().setLocalPosition({x, 0, indicator->transform().localPosition().z});
    // The middle of the bar gives 0.5, which for a clip of 200 seconds shows 01:40 Min. The source
    // itself is moved only when the drag ends.
    playerPerc = (x + kKnobRange) / (2 * kKnobRange);
    if (filler) filler->transform().setLocalScale({playerPerc, 1, 1});
    // The time follows the finger, so the child sees where the story will go on.
    setText(progressText, timeText(playerPerc * (source_ ? source_->clipLength() : 0.f)));
}

void AudiobookPlayer::panCompleted(Gesture&) {
    if (!scrubbing) return;
    // Cleared before the clip is tested, so update() takes over the view again even when there is
    // nothing to seek in.
    scrubbing = false;
    if (!source_ || !source_->clip()) return;
    const float t = source_->clipLength() * playerPerc;
    // Playing: it simply goes on from the new place. Paused: the new place is kept for the
    // next play (the source keeps its position while paused).
    source_->setTime(t);
    if (paused) {
        setText(progressText, timeText(source_->time()));
        recordPosition();
    }
    wasPlaying_ = source_->isPlaying();
}

// ---- the link for grown-ups --------------------------------------------------

void AudiobookPlayer::linkTapped() {
    // An open check blocks further taps, so a second dialog cannot be laid over the first.
    // closeParentCheck() clears the pointer and allows the next one.
    if (parentCheck) return;
    playClickSound();
    if (videoChannelAddress().empty()) return;
    // The reading check for grown-ups comes first; without it nothing opens.
    if (!World::hasPrefab(kParentCheckTemplate)) return;
    parentCheck = world().instantiate(kParentCheckTemplate);
    // This object is passed along with the request; its own handlers for ParentAccepted and
    // ParentDenied end the check.
    if (parentCheck) parentCheck->sendMessage("getNewNumber", gameObject(), false);
}

void AudiobookPlayer::closeParentCheck() {
    if (parentCheck) world().destroy(parentCheck);
    parentCheck = nullptr;
}

// ---- the template --------------------------------------------------------------

namespace {

constexpr float kClosedY = 9.2f;  // slid up, out of view above the screen

std::shared_ptr<AnimatorController> panelAnimations() {
    // Built once and then shared by all panels.
    static std::shared_ptr<AnimatorController> ctrl = [] {
        auto c = std::make_shared<AnimatorController>();
        auto closed = std::make_shared<AnimClip>();
        closed->name = "AudiobookPlayerClosed";
        closed->length = 0.1f;
        closed->track("", AnimProp::PosY, {{0, kClosedY}});
        // Drops in with a small bounce, leaves with a little lift first.
        auto open = std::make_shared<AnimClip>();
        open->name = "OpenAudiobookPlayer";
        open->length = 0.45f;
        open->track("", AnimProp::PosY,
                    {{0, kClosedY}, {0.1f, 5.0f}, {0.2f, 1.6f}, {0.3f, -0.22f}, {0.38f, 0.06f}, {0.45f, 0}});
        auto close = std::make_shared<AnimClip>();
        close->name = "CloseAudiobookPlayer";
        close->length = 0.35f;
        // Starts at 0, where the opening clip ends, and finishes at kClosedY, where the closed
        // clip holds the panel, so no change of state makes it jump.
        close->track("", AnimProp::PosY, {{0, 0}, {0.08f, -0.25f}, {0.18f, 2.2f}, {0.27f, 5.8f}, {0.35f, kClosedY}});
        c->addState("AudiobookPlayerClosed", closed);
        c->addState("OpenAudiobookPlayer", open);
        c->addState("CloseAudiobookPlayer", close);
        return c;
    }();
    return ctrl;
}

GameObject* text(World& w, GameObject* parent, const std::string& name, Vec3 pos, float size,
                 TextRenderer::Align align, float maxWidth = 0) {
    // Created empty; setChapter() fills in the words and times. Order 44 puts the text above the
    // panel at 40 and the seek bar's parts at 41 to 43.
    GameObject* o = scenekit::text(w, parent, name, "", pos, size, "UI", 44);
    auto* t = o->getComponent<TextRenderer>();
    t->alignment = align;
    t->maxWidth = maxWidth;
    t->color = Color::rgb8(91, 58, 41);
    return o;
}

GameObject* button(World& w, GameObject* parent, const std::string& name, const std::string& sprite, Vec3 pos,
                   float scale = 1.f) {
    GameObject* b = scenekit::button(w, parent, name, sprite, pos, "UI", 44);
    b->transform().setLocalScale({scale, scale, 1});
    return b;
}

// The panel: 14.4 x 6.0 units, everything placed from its centre.
GameObject* buildAudiobookPlayer(World& w, GameObject* parent) {
    GameObject* root = scenekit::sprite(w, parent, "AudiobookPlayer", "Sprites/UI/audiobook_panel", {0, kClosedY, 0}, "UI", 40);
    root->setTag("AudiobookPlayer");
    // The panel takes the touches that land on it, so nothing behind it is pressed.
    root->addComponent<BoxCollider2D>()->setSize({14.4f, 6.0f});
    root->addComponent<PressGesture>();
    root->addComponent<AudioSource>();
    auto* player = root->addComponent<AudiobookPlayer>();
    root->addComponent<Animator>()->controller = panelAnimations();

    player->chapterText = text(w, root, "ChapterText", {0, 1.78f, 0}, 0.5f, TextRenderer::Align::Center, 12.6f);
    player->chapterText->getComponent<TextRenderer>()->lineSpacing = 1.1f;
    player->progressText = text(w, root, "ProgressText", {-5.6f, 0.42f, 0}, 0.4f, TextRenderer::Align::Left);
    player->totalText = text(w, root, "TotalText", {5.6f, 0.42f, 0}, 0.4f, TextRenderer::Align::Right);

    GameObject* bar = w.create("SeekBar", root);
    bar->transform().setLocalPosition({0, -0.3f, 0});
    scenekit::sprite(w, bar, "SeekTrack", "Sprites/UI/seek_track", {0, 0, 0}, "UI", 41);
    player->filler = scenekit::sprite(w, bar, "SeekFill", "Sprites/UI/seek_fill", {-AudiobookPlayer::kKnobRange, 0, 0}, "UI", 42);
    // Width 0 and the knob at the left end match a share of 0, the same picture placeKnob(0)
    // gives.
    player->filler->transform().setLocalScale({0, 1, 1});
    player->indicator = scenekit::sprite(w, bar, "SeekKnob", "Sprites/UI/seek_knob", {-AudiobookPlayer::kKnobRange, 0, 0}, "UI", 43);
    // A finger is bigger than the knob: grab it a little around its edge too.
    player->indicator->addComponent<BoxCollider2D>()->setSize({1.5f, 1.1f});
    player->indicator->addComponent<MinTouchSize>();
    // onEnable() looks for this gesture on the knob; without it the bar would show progress but
    // could not be dragged.
    player->indicator->addComponent<PanGesture>();

    player->prevBtn = button(w, root, "PrevBtn", "Sprites/UI/btn_prev_chapter", {-2.55f, -1.75f, 0}, 1.45f);
    player->prevBtn->addComponent<AudiobookPrevNextBtn>()->prev = true;
    player->nextBtn = button(w, root, "NextBtn", "Sprites/UI/btn_next_chapter", {2.55f, -1.75f, 0}, 1.45f);
    player->nextBtn->addComponent<AudiobookPrevNextBtn>()->prev = false;
    player->playPauseBtn = button(w, root, "PlayPauseBtn", "Sprites/UI/btn_play", {0, -1.72f, 0}, 1.12f);
    // With this component on the button, showPlayPauseSprite() changes the picture through
    // loadSprite().
    player->playPauseBtn->addComponent<AutoSDSprites>();
    player->playPauseBtn->addComponent<AudiobookPlayPauseBtn>();

    player->chapterPicture = scenekit::sprite(w, root, "ChapterPicture", "Sprites/Audiobook/chapter_00", {-5.35f, -1.72f, 0}, "UI", 44);
    player->chapterPicture->transform().setLocalScale({0.5f, 0.5f, 1});

    player->extraTextBtn = scenekit::sprite(w, root, "VideoBtn", "Sprites/UI/btn_video", {5.9f, -1.75f, 0}, "UI", 44);
    player->extraTextBtn->transform().setLocalScale({1.7f, 1.7f, 1});
    player->extraTextBtn->addComponent<BoxCollider2D>();
    // onEnable() attaches linkTapped() to this gesture. The button has no button component of its
    // own, which is why linkTapped() plays the click itself.
    player->extraTextBtn->addComponent<TapGesture>();
    return root;
}

}  // namespace
LUMO_PREFAB("Prefabs/General/AudiobookPlayer", buildAudiobookPlayer);
