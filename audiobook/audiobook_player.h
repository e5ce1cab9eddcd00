#pragma once
// The audiobook player: the slide-in panel every screen carries (the default buttons make
// it), with the chapter title, elapsed and total time, a seek bar with a knob the child can
// drag, play/pause, previous and next chapter and a small link button for the grown-ups.
// Playback survives screen changes through LumoControl::control->playerState: the player
// writes it while it plays and each new screen's player restores from it.
#include <string>

#include "engine/component.h"
#include "engine/math.h"

namespace eng {
class AudioSource;
class GameObject;
class Gesture;
}  // namespace eng
class AudiobookPlayerState;

// A component on the scene manager that may hold the audiobook back (the audiobook room
// while its tutorial runs): as long as it says so, play() does nothing.
class AudiobookPlaybackHold {
public:
    virtual ~AudiobookPlaybackHold() = default;
    virtual bool holdsAudiobookPlayback() const = 0;
};

class AudiobookPlayer : public eng::Component {
public:
    AudiobookPlayer();

    eng::GameObject* filler = nullptr;        // seek bar fill, x scale = played fraction
    eng::GameObject* indicator = nullptr;     // the knob, local x from -5.025 to 5.025
    eng::GameObject* progressText = nullptr;  // elapsed time
    eng::GameObject* totalText = nullptr;     // length of the chapter
    eng::GameObject* chapterText = nullptr;   // "Kapitel N - title"
    eng::GameObject* extraTextBtn = nullptr;  // link button to the video page (tap gesture)
    eng::GameObject* playPauseBtn = nullptr;
    eng::GameObject* nextBtn = nullptr;
    eng::GameObject* prevBtn = nullptr;
    eng::GameObject* chapterPicture = nullptr;  // the chapter's picture, so it is known without reading

    eng::Vec3 calculatedIndiPosistion;  // knob position accumulated during a drag
    float playerPerc = 0;               // played fraction
    int currentChapter = -1;            // -1 until a chapter is set
    bool paused = true;
    bool scrubbing = false;             // a knob drag is in progress
    eng::GameObject* parentCheck = nullptr;  // the open reading check, if any

    // Half the knob's travel, and the played fraction at which a chapter counts as done.
    static constexpr float kKnobRange = 5.025f;
    static constexpr float kChapterDone = 0.998f;

    void setChapter(int chapter);
    void play();
    void pause(bool withUpdate);
    void nextChapter();
    void prevChapter();
    void updatePlayerView();
    void updatePlayerState();
    void setPlayerState(const AudiobookPlayerState& state);
    // Records chapter and position but keeps the recorded paused flag, so a host line that
    // paused the book still resumes it afterwards (after the child changed chapter or seeked).
    void recordPosition();

    // "03:07 Min." for 187 seconds.
    static std::string timeText(float seconds);
    // Number of chapters in the save (14), and a chapter's title and lock.
    static int chapterCount();
    static std::string chapterName(int chapter);
    static bool chapterUnlocked(int chapter);
    // "Audio/Audiobook/chapter_" + n
    static std::string chapterClipPath(int chapter);
    // The video page's address, a setting in the game's links file ("videoChannel"); empty
    // when not set or not an http(s) address.
    static std::string videoChannelAddress();

    eng::AudioSource* audioSource() const { return source_; }

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;

private:
    void showPlayPauseSprite(const std::string& path);
    void placeKnob(float fraction);
    void setText(eng::GameObject* o, const std::string& text);
    void panStarted(eng::Gesture& g);
    void panChanged(eng::Gesture& g);
    void panCompleted(eng::Gesture& g);
    void linkTapped();
    void closeParentCheck();
    bool heldBack() const;
    bool chapterLocked() const;

    eng::AudioSource* source_ = nullptr;
    bool wasPlaying_ = false;
    int panStartSub_ = 0, panChangeSub_ = 0, panEndSub_ = 0, tapSub_ = 0;
};
