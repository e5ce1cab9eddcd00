#pragma once
// The small bar every screen carries in its top-left corner: home (back to the map), the
// audiobook button that slides the player panel in and out, and help. The template
// "Prefabs/General/DefaultButtons" builds it (object "DefaultButtons", tag "UIElement").
// It makes the screen's audiobook player and restores the playback from the controller,
// so a story that played on the last screen plays on.
//
// Messages it answers: "openAudiobookPlayer", "closeAudiobookPlayer" (the modal overlay
// sends it whenever a dialog appears), "openCloseAudiobookPlayer" (the audiobook button).
#include "engine/component.h"

namespace eng { class GameObject; }
class AudiobookPlayer;

class DefaultButtons : public eng::Component {
public:
    DefaultButtons();

    AudiobookPlayer* audiobookPlayer = nullptr;
    eng::GameObject* audiobookPlayerContainer = nullptr;
    eng::GameObject* audiobookBtn = nullptr;
    eng::GameObject* homeBtn = nullptr;
    eng::GameObject* helpBtn = nullptr;
    bool playerOpen = false;

    void openAudiobookPlayer();
    void closeAudiobookPlayer();
    void openCloseAudiobookPlayer();

    // The bar of the current scene (the object tagged "UIElement" named "DefaultButtons").
    static DefaultButtons* find();

    void awake() override;
    void onDisable() override;
    void start() override;

private:
    void setAudiobookBtnSprite(const char* path);
    void layOut();
    bool hostTalking() const;
};
