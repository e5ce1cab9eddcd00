#pragma once
#include <memory>
#include <string>

#include "engine/component.h"
#include "engine/resources.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace eng {

namespace workers { struct Job; }

// A sound loaded from a file. Short clips (effects, voices) are decoded into memory;
// long ones ("Audio/Audiobook/...") are streamed from the file.
class AudioClip {
public:
    ~AudioClip();
    std::string name;     // file stem, e.g. "button", "02_horse_import_03_y"
    std::string path;     // resource path
    std::string file;     // file on disk
    float length = 0;     // seconds
    bool streamed = false;
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;
    // The decoded samples (nullptr without a sound device). A short clip is decoded on a
    // worker thread from the moment it is loaded; this waits for that if it is not done.
    Mix_Chunk* samples();
    // The samples are here (or there is nothing to decode); never waits.
    bool samplesReady() const;
    std::shared_ptr<workers::Job> decoding;
};

// Plays one clip. Its position and "is playing" follow game time, not the sound device,
// so a headless run behaves exactly like a windowed one: the position advances by the
// frame time while playing and playback ends when it reaches the clip's length (unless
// looping). The device, when there is one, is kept in step on play/pause/seek.
class AudioSource : public Component {
public:
    ~AudioSource() override;
    const AudioClipPtr& clip() const { return clip_; }
    void setClip(AudioClipPtr c);
    bool loop = false;
    float volume = 1.f;
    bool playOnAwake = false;

    void play();
    void pause();      // keeps the position
    void unPause();
    void stop();       // position back to 0
    bool isPlaying() const { return playing_; }
    bool isPaused() const { return paused_; }
    float time() const { return time_; }
    void setTime(float t);
    float clipLength() const { return clip_ ? clip_->length : 0.f; }
    // Plays a clip once on top, without changing `clip` (fire and forget).
    void playOneShot(AudioClipPtr c);

    void awake() override;
    void update() override;
    void onDisable() override;

private:
    void deviceStart();
    void deviceStop();
    AudioClipPtr clip_;
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
    int channel_ = -1;
    bool startPending_ = false;  // playing, the device joins once the samples are decoded
};

// The sound device. Opened by the app; absent devices are fine (everything stays silent).
class Audio {
public:
    static bool open();
    static void close();
    static bool available();
    static void setMasterMuted(bool m);
    static bool masterMuted();
    // Seconds of real time since the device opened (0 without one): a recording of the
    // device's output lines up with it.
    static double secondsSinceOpen();
    // Holds every playing channel and the music stream where they are (a full-screen ad
    // over the game); false lets them go on.
    static void setDevicePaused(bool p);
};

}  // namespace eng
