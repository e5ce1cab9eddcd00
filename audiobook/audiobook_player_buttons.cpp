#include "audiobook/audiobook_player_buttons.h"

#include "audiobook/audiobook_player.h"
#include "core/lumo_control.h"
#include "engine/game_object.h"

using namespace eng;

AudiobookPlayer* playerOfParent(const Component& c) {
    GameObject* p = c.gameObject() ? c.gameObject()->parent() : nullptr;
    return p ? p->getComponent<AudiobookPlayer>() : nullptr;
}

AudiobookPlayPauseBtn::AudiobookPlayPauseBtn() {
    on("ButtonPressed", [this] { pressed(); });
}

void AudiobookPlayPauseBtn::pressed() {
    if (locked) return;
    AudiobookPlayer* player = playerOfParent(*this);
    if (paused) {
        paused = false;
        // The child wants the story now: the hosts stop talking and leave the book alone.
        if (LumoControl::control) LumoControl::control->forceExplainBadgesToQuit(nullptr, true, false);
        if (player) {
            player->play();
            paused = player->paused;  // a held-back or locked book stays paused
        }
    } else {
        paused = true;
        if (player) player->pause(true);
    }
}

AudiobookPrevNextBtn::AudiobookPrevNextBtn() {
    on("ButtonPressed", [this] { pressed(); });
}

void AudiobookPrevNextBtn::pressed() {
    AudiobookPlayer* player = playerOfParent(*this);
    if (!player) return;
    player->setChapter(player->currentChapter + (prev ? -1 : 1));
    // Remember the chosen chapter at once, also while paused: the next screen, or the end
    // of a host line, must not bring back the old one.
    player->recordPosition();
}

AudiobookBtn::AudiobookBtn() {
    on("ButtonPressed", [this] {
        if (GameObject* p = gameObject()->parent()) p->sendMessage("openCloseAudiobookPlayer");
    });
}
