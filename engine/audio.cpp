#include "engine/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <cstdint>
#include <fstream>
#include <vector>

#include "engine/log.h"
#include "engine/time.h"
#include "engine/workers.h"

namespace eng {

namespace {

struct AudioState {
    bool open = false;
    int freq = 0;
    Uint16 format = 0;
    int channels = 0;
    bool muted = false;
    Uint64 openedAt = 0;
    // Which source a mixer channel plays for (null: a one-shot or nothing), so a source
    // never halts a channel that has since been given to another sound.
    std::vector<AudioSource*> owner;
    // A chunk made to start a clip part-way (it points into the clip's samples).
    std::vector<Mix_Chunk*> partial;
    AudioSource* musicOwner = nullptr;
};

// Never destroyed: sources may outlive everything at process exit.
AudioState& st() {
    static AudioState* s = new AudioState;
    return *s;
}

int toMixVolume(float v) { return static_cast<int>(std::lround(clampf(v, 0.f, 1.f) * MIX_MAX_VOLUME)); }

void releasePartial(int ch) {
    auto& s = st();
    if (ch >= 0 && ch < static_cast<int>(s.partial.size()) && s.partial[ch]) {
        Mix_FreeChunk(s.partial[ch]);
        s.partial[ch] = nullptr;
    }
}

// Marks channel `ch` as now playing for `src` (or a one-shot when null).
void claim(int ch, AudioSource* src, Mix_Chunk* partial) {
    auto& s = st();
    if (ch >= static_cast<int>(s.owner.size())) {
        s.owner.resize(ch + 1, nullptr);
        s.partial.resize(ch + 1, nullptr);
    }
    // The channel was free, so a chunk left from its previous sound has finished.
    releasePartial(ch);
    s.owner[ch] = src;
    s.partial[ch] = partial;
}

int playOnFreeChannel(Mix_Chunk* c, int loops) {
    int ch = Mix_PlayChannel(-1, c, loops);
    if (ch < 0) {
        // All busy: grow the mixer rather than drop the sound.
        Mix_AllocateChannels(Mix_AllocateChannels(-1) + 16);
        ch = Mix_PlayChannel(-1, c, loops);
    }
    return ch;
}

// Length of a plain (PCM or float) WAV file from its header, without reading the samples;
// -1 when the file is something else.
float wavHeaderLength(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[12];
    if (!in.read(reinterpret_cast<char*>(h), 12) || std::memcmp(h, "RIFF", 4) != 0 || std::memcmp(h + 8, "WAVE", 4) != 0)
        return -1;
    auto le32 = [](const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; };
    uint32_t byteRate = 0;
    int format = 0;
    unsigned char c[8];
    while (in.read(reinterpret_cast<char*>(c), 8)) {
        uint32_t size = le32(c + 4);
        if (std::memcmp(c, "fmt ", 4) == 0) {
            unsigned char f[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(f), 16)) return -1;
            format = f[0] | f[1] << 8;
            byteRate = le32(f + 8);
            in.seekg(static_cast<std::streamoff>(size - 16 + (size & 1)), std::ios::cur);
        } else if (std::memcmp(c, "data", 4) == 0) {
            if ((format != 1 && format != 3) || byteRate == 0) return -1;
            return static_cast<float>(static_cast<double>(size) / byteRate);
        } else {
            in.seekg(static_cast<std::streamoff>(size + (size & 1)), std::ios::cur);
        }
    }
    return -1;
}

// The samples of one short clip, converted to the device's format on a worker.
struct ChunkJob : workers::Job {
    std::string file;
    Mix_Chunk* chunk = nullptr;
    void run() override { chunk = Mix_LoadWAV(file.c_str()); }
    ~ChunkJob() override {
        if (chunk) Mix_FreeChunk(chunk);
    }
};

// Length of a sound file without a sound device: WAV via SDL, Ogg Vorbis from its headers.
float fileLength(const std::string& file) {
    std::string ext = std::filesystem::path(file).extension().string();
    if (ext == ".wav" || ext == ".WAV") {
        if (float len = wavHeaderLength(file); len >= 0) return len;
        SDL_AudioSpec spec;
        Uint8* buf = nullptr;
        Uint32 len = 0;
        if (!SDL_LoadWAV(file.c_str(), &spec, &buf, &len)) return -1;
        SDL_FreeWAV(buf);
        int frame = SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels;
        return (frame > 0 && spec.freq > 0) ? static_cast<float>(len) / frame / spec.freq : -1;
    }
    if (ext == ".ogg") {
        std::ifstream in(file, std::ios::binary);
        std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        static const char kId[] = "\x01vorbis";
        auto findIn = [&](const char* pat, size_t n, size_t from, size_t to) -> size_t {
            for (size_t i = from; i + n <= to; ++i)
                if (std::memcmp(&data[i], pat, n) == 0) return i;
            return std::string::npos;
        };
        size_t id = findIn(kId, 7, 0, std::min<size_t>(data.size(), 512));
        if (id == std::string::npos || id + 16 > data.size()) return -1;
        uint32_t rate = 0;
        for (int i = 0; i < 4; ++i) rate |= static_cast<uint32_t>(static_cast<unsigned char>(data[id + 12 + i])) << (8 * i);
        // The granule position of the last page is the stream's length in samples.
        for (size_t i = data.size() >= 27 ? data.size() - 27 : 0; i > 0; --i) {
            if (std::memcmp(&data[i], "OggS", 4) == 0) {
                uint64_t g = 0;
                for (int k = 0; k < 8; ++k) g |= static_cast<uint64_t>(static_cast<unsigned char>(data[i + 6 + k])) << (8 * k);
                return rate ? static_cast<float>(static_cast<double>(g) / rate) : -1;
            }
        }
        return -1;
    }
    return -1;
}

}  // namespace

// Used by Resources::clipLength: seconds from the file's headers, -1 when unreadable.
float audioFileLength(const std::string& file) { return fileLength(file); }

// Used by Resources::clip.
AudioClipPtr loadAudioClip(const std::string& resourcePath, const std::string& file, bool streamed) {
    auto c = std::make_shared<AudioClip>();
    c->name = std::filesystem::path(file).stem().string();
    c->path = resourcePath;
    c->file = file;
    c->streamed = streamed;
    auto& s = st();
    if (s.open) {
        if (streamed) {
            c->music = Mix_LoadMUS(file.c_str());
            if (!c->music) return nullptr;
            double d = Mix_MusicDuration(c->music);
            c->length = d > 0 ? static_cast<float>(d) : std::max(0.f, fileLength(file));
        } else if (float len = wavHeaderLength(file); len >= 0) {
            // The length is in the header; the samples are decoded on a worker meanwhile.
            auto job = std::make_shared<ChunkJob>();
            job->file = file;
            job->cost = 1;
            c->length = len;
            c->decoding = job;
            workers::submit(job);
        } else {
            c->chunk = Mix_LoadWAV(file.c_str());
            if (!c->chunk) return nullptr;
            int frame = SDL_AUDIO_BITSIZE(s.format) / 8 * s.channels;
            c->length = (frame > 0 && s.freq > 0) ? static_cast<float>(c->chunk->alen) / frame / s.freq : 0.f;
        }
        return c;
    }
    // No mixer: the clip is silent but knows its length, so game logic runs the same.
    float len = fileLength(file);
    if (len < 0) return nullptr;
    c->length = len;
    return c;
}

bool AudioClip::samplesReady() const { return chunk || !decoding || decoding->done(); }

Mix_Chunk* AudioClip::samples() {
    if (!chunk && decoding) {
        workers::wait(*decoding);
        auto* job = static_cast<ChunkJob*>(decoding.get());
        chunk = job->chunk;
        job->chunk = nullptr;
        decoding.reset();
    }
    return chunk;
}

AudioClip::~AudioClip() {
    if (chunk) Mix_FreeChunk(chunk);
    if (music) Mix_FreeMusic(music);
}

// ---- Audio ----------------------------------------------------------------

bool Audio::open() {
    auto& s = st();
    if (s.open) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_OGG);
    // Whatever rate and layout the device prefers; clips are converted to it on load.
    if (Mix_OpenAudioDevice(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int freq = 0, ch = 0;
    Uint16 fmt = 0;
    Mix_QuerySpec(&freq, &fmt, &ch);
    s.freq = freq;
    s.format = fmt;
    s.channels = ch;
    s.open = true;
    s.openedAt = SDL_GetPerformanceCounter();
    log("audio: " + std::string(SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?") + " device, " +
        std::to_string(freq) + " Hz, " + std::to_string(ch) + " channels, format " + std::to_string(fmt));
    Mix_AllocateChannels(32);
    Mix_MasterVolume(s.muted ? 0 : MIX_MAX_VOLUME);
    return true;
}

void Audio::close() {
    auto& s = st();
    if (!s.open) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (size_t i = 0; i < s.partial.size(); ++i) releasePartial(static_cast<int>(i));
    s.owner.clear();
    s.partial.clear();
    s.musicOwner = nullptr;
    Mix_CloseAudio();
    s.open = false;
}

bool Audio::available() { return st().open; }

bool Audio::masterMuted() { return st().muted; }

double Audio::secondsSinceOpen() {
    const auto& s = st();
    if (!s.open) return 0;
    return static_cast<double>(SDL_GetPerformanceCounter() - s.openedAt) / static_cast<double>(SDL_GetPerformanceFrequency());
}

void Audio::setDevicePaused(bool p) {
    if (!st().open) return;
    if (p) {
        Mix_Pause(-1);
        Mix_PauseMusic();
    } else {
        Mix_Resume(-1);
        Mix_ResumeMusic();
    }
}

void Audio::setMasterMuted(bool m) {
    auto& s = st();
    s.muted = m;
    if (!s.open) return;
    Mix_MasterVolume(m ? 0 : MIX_MAX_VOLUME);
    if (m) Mix_VolumeMusic(0);
}

// ---- AudioSource ----------------------------------------------------------

AudioSource::~AudioSource() { deviceStop(); }

void AudioSource::setClip(AudioClipPtr c) {
    if (c == clip_) return;
    stop();
    clip_ = std::move(c);
}

void AudioSource::deviceStart() {
    auto& s = st();
    if (!s.open || !clip_) return;
    deviceStop();
    if (clip_->music) {
        Mix_VolumeMusic(s.muted ? 0 : toMixVolume(volume));
        if (Mix_PlayMusic(clip_->music, loop ? -1 : 0) == 0) {
            s.musicOwner = this;
            if (time_ > 0.05f) Mix_SetMusicPosition(time_);
        }
        return;
    }
    // Samples still being decoded on a worker: the source plays on in game time and the
    // sound joins at the right place a frame or so later, instead of the frame waiting.
    startPending_ = false;
    if (clip_->decoding && !clip_->decoding->done()) {
        startPending_ = true;
        // Wanted now: ahead of any picture still waiting for a worker.
        workers::setCost(*clip_->decoding, SIZE_MAX);
        return;
    }
    Mix_Chunk* samples = clip_->samples();
    if (!samples) return;
    Mix_Chunk* play = samples;
    Mix_Chunk* partial = nullptr;
    int loops = loop ? -1 : 0;
    // Chunks cannot start part-way, so a later start plays a chunk over the rest of the
    // samples (once; a looping source restarts the whole clip when game time wraps).
    if (time_ > 0.05f && clip_->length > 0) {
        int frame = SDL_AUDIO_BITSIZE(s.format) / 8 * s.channels;
        Uint32 off = static_cast<Uint32>(time_ * s.freq) * frame;
        if (off >= samples->alen) return;
        partial = Mix_QuickLoad_RAW(samples->abuf + off, samples->alen - off);
        if (!partial) return;
        play = partial;
        loops = 0;
    }
    int ch = playOnFreeChannel(play, loops);
    if (ch < 0) {
        if (partial) Mix_FreeChunk(partial);
        return;
    }
    Mix_Volume(ch, toMixVolume(volume));
    claim(ch, this, partial);
    channel_ = ch;
}

void AudioSource::deviceStop() {
    startPending_ = false;
    auto& s = st();
    if (!s.open) {
        channel_ = -1;
        return;
    }
    if (channel_ >= 0 && channel_ < static_cast<int>(s.owner.size()) && s.owner[channel_] == this) {
        Mix_HaltChannel(channel_);
        releasePartial(channel_);
        s.owner[channel_] = nullptr;
    }
    channel_ = -1;
    if (s.musicOwner == this) {
        Mix_HaltMusic();
        s.musicOwner = nullptr;
    }
}

namespace {
bool ownsChannel(const AudioSource* src, int ch) {
    auto& s = st();
    return s.open && ch >= 0 && ch < static_cast<int>(s.owner.size()) && s.owner[ch] == src;
}
}  // namespace

void AudioSource::play() {
    if (!clip_) return;
    if (paused_) {
        unPause();
        return;
    }
    if (playing_) time_ = 0;  // playing again starts over
    playing_ = true;
    deviceStart();
}

void AudioSource::pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
    if (ownsChannel(this, channel_)) Mix_Pause(channel_);
    if (st().musicOwner == this) Mix_PauseMusic();
}

void AudioSource::unPause() {
    if (!paused_) return;
    paused_ = false;
    playing_ = true;
    bool resumed = false;
    if (ownsChannel(this, channel_)) {
        Mix_Resume(channel_);
        resumed = true;
    }
    if (st().musicOwner == this) {
        Mix_ResumeMusic();
        resumed = true;
    }
    if (!resumed) deviceStart();
}

void AudioSource::stop() {
    deviceStop();
    playing_ = false;
    paused_ = false;
    time_ = 0;
}

void AudioSource::setTime(float t) {
    float len = clipLength();
    float old = time_;
    time_ = clampf(t, 0.f, len > 0 ? len : 0.f);
    if (paused_) {
        // Resuming will start the device at the new place.
        if (std::fabs(time_ - old) > 0.05f) deviceStop();
        return;
    }
    if (!playing_) return;
    if (st().musicOwner == this) {
        Mix_SetMusicPosition(time_);
        return;
    }
    // Small seeks are not worth a restart of the chunk.
    if (std::fabs(time_ - old) > 0.05f) deviceStart();
}

void AudioSource::playOneShot(AudioClipPtr c) {
    auto& s = st();
    if (!s.open || !c || !c->samples()) return;
    int ch = playOnFreeChannel(c->samples(), 0);
    if (ch < 0) return;
    Mix_Volume(ch, toMixVolume(volume));
    claim(ch, nullptr, nullptr);
}

void AudioSource::awake() {
    if (playOnAwake && clip_) play();
}

void AudioSource::update() {
    if (!playing_ || !clip_) return;
    float len = clip_->length;
    time_ += Time::get().deltaTime();
    if (time_ >= len) {
        if (loop && len > 0) {
            time_ = std::fmod(time_, len);
            // A clip started part-way plays its rest once; from here it loops whole.
            auto& s = st();
            if (ownsChannel(this, channel_) && s.partial[channel_]) deviceStart();
        } else {
            playing_ = false;
            time_ = 0;
            deviceStop();
            return;
        }
    }
    if (startPending_ && clip_->decoding && clip_->decoding->done()) deviceStart();
    auto& s = st();
    if (ownsChannel(this, channel_)) Mix_Volume(channel_, toMixVolume(volume));
    if (s.musicOwner == this) Mix_VolumeMusic(s.muted ? 0 : toMixVolume(volume));
}

void AudioSource::onDisable() { stop(); }

}  // namespace eng
