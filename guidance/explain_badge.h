#pragma once
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/routine.h"

namespace eng {
class GameObject;
class AudioSource;
class TextRenderer;
class SpriteRenderer;
}  // namespace eng

// The talking host badge: a round portrait of Yola, Ilvy or both that pops up, animates a
// speech icon while a voice clip plays and then sends "BadgeFinishedTalking" (argument: the
// badge's object) to its delegate. A badge can also talk invisibly (voice-over only).
// While a visible badge talks, its words are shown in a speech bubble beside it.
//
// The audiobook player (object tagged "AudiobookPlayer") is told through two messages:
// "HostPausesAudiobook" (pause without recording, if it plays) and "HostRestoresAudiobook"
// (restore the player from the controller's recorded state).
class ExplainBadge : public eng::Component {
public:
    ExplainBadge();

    eng::GameObject* yolaBadge = nullptr;
    eng::GameObject* ilvyBadge = nullptr;
    eng::GameObject* yolaIlvyBadge = nullptr;
    eng::GameObject* talkIcon = nullptr;
    // Shown instead of a host for lines that name none (prefix-form clips).
    eng::GameObject* neutralBadge = nullptr;
    eng::GameObject* caption = nullptr;       // the speech bubble (child "Caption")
    eng::TextRenderer* captionText = nullptr;
    eng::SpriteRenderer* captionBubble = nullptr;

    std::string currentSoundFile;
    bool talking = false;
    // Set on a screen's badge whose voice-overs (lines spoken with the badge hidden, like a
    // place's announcement on the map) should still show their words in the bubble.
    bool captionsForVoiceOvers = false;
    bool locked = false;

    // A part of the screen (world units) the words must keep to while a screen needs the
    // rest free; unset, they open beside the badge. In a room narrower than the words they
    // wrap to its width, and lower than them the letters become a little smaller.
    struct CaptionRoom {
        float left, bottom, right, top;
    };
    void setCaptionRoom(const CaptionRoom& room);
    void clearCaptionRoom();

    void talk(const std::string& soundFile, eng::GameObject* badgeDelegate, bool invisible);
    void talk(const std::vector<std::string>& soundFiles, eng::GameObject* badgeDelegate, bool invisible);
    void showBadge();
    void enableBadge();
    void hideBadge();
    void disableBadge();
    void forceQuit(bool dontTellAudioBook, bool kill);

    eng::GameObject* badgeDelegate() const { return badgeDelegate_; }

    // While the audiobook panel is open its title must stay readable: captions then stay
    // hidden, and a still-talking host's caption shows again when the panel closes.
    static void setCaptionsSuppressed(bool suppressed);
    static bool captionsSuppressed() { return captionsSuppressed_; }
    bool invisible() const { return invisible_; }

    // The portrait key of a clip name: the last "_" piece when it is "y", "i" or "yi", else "".
    static std::string speakerKeyOf(const std::string& clipName);
    // The end of a talk: the clip's length plus this.
    static constexpr float kTrailingPause = 0.5f;

    void onDisable() override;
    // The speaking girl's portrait bobs while her line plays; the others rest.
    void update() override;
    eng::GameObject* speakingPortrait() const { return talking && !invisible_ ? activePortrait_ : nullptr; }

private:
    eng::Routine iconRoutine();
    eng::Routine endRoutine(float after);
    void endTalk();
    void showCaption(const std::string& text);
    void hideCaption();
    void tellAudiobook(const char* message, bool onlyActive);
    // The host badges are heard only with speech on, or until the tour passed step 9.
    static bool speechAllows();
    static bool mayShow();

    eng::GameObject* badgeDelegate_ = nullptr;
    bool invisible_ = false;
    eng::GameObject* activePortrait_ = nullptr;
    eng::Vec3 portraitRest_{0, 0, 0};
    bool portraitMoved_ = false;
    float bobTime_ = 0;
    void restPortrait();
    static inline bool captionsSuppressed_ = false;
    bool hasRoom_ = false;
    CaptionRoom room_{};
    float baseMaxWidth_ = -1, baseFontSize_ = -1;
    void placeInRoom(float w, float h, float padX, float padY);
};
