/*
 * Plays the audio system's voices on SDL_mixer channels. Start converts the clip to the device's
 * format, picks an idle channel and plays a chunk that points straight into the converted bytes.
 * The other calls find the voice's entry and act on its channel only while Owns confirms that no
 * newer voice has taken it. A sound that finishes by itself leaves its entry behind until Stop, a
 * Start that reuses the channel, or the destructor clears it.
 */
#include "engine/window/sdl_mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/window/sdl_library.h"

namespace engine {

namespace {
// Clamps, then rounds to the mixer's 0 to 128 scale: 0.5 gives 64 and 0.3 gives 38.
int MixerVolume(float volume) {
    return int(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

extern "C" void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card the ALSA library prints a dozen lines of its own while SDL probes it; the
// backend's one warning says the same. SDL loads ALSA at run time, so its error handler is set
// through the same shared library (which then stays loaded).
struct QuietAlsa {
    QuietAlsa() {
        // The static makes this run once per process, however many backends are created.
        static const bool once = [] {
            void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
            // Without this library there is nothing to silence, so the backend carries on.
            if (!alsa) return false;
            using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
            using SetHandler = int (*)(Handler);
            if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
                set(&IgnoreAlsaMessage);
            return true;
        }();
        (void)once;
    }
};
}  // namespace

// Members are built in the order declared and destroyed in reverse, so the audio subsystem
// outlives the clip and voice tables.
struct SdlMixerBackend::Impl {
    struct Converted {
        // Weak, so that the cache does not keep a clip alive; Convert drops entries whose clip is
        // gone.
        std::weak_ptr<AudioClip> clip;
        std::vector<uint8_t> bytes;  // in the device's format
    };
    struct Playing {
        int channel = -1;
        std::shared_ptr<AudioClip> clip;  // keeps the converted bytes in use
        Mix_Chunk* chunk = nullptr;       // a view of those bytes; only the view is freed
    };

    QuietAlsa quiet;  // before the audio subsystem starts
    detail::SdlSubsystem audio{SDL_INIT_AUDIO};
    int frequency = 0, channelsOut = 0;
    Uint16 format = 0;
    // Bytes of one sample across all output channels: 16-bit stereo gives 4.
    int frameBytes = 0;
    std::unordered_map<uint64_t, Converted> clips;
    std::unordered_map<Voice, Playing> voices;
    std::vector<Voice> channelVoice;  // the newest voice started on each channel

    const std::vector<uint8_t>* Convert(const std::shared_ptr<AudioClip>& clip) {
        // A voice's entry holds its clip strongly, so this does not free bytes that a channel is
        // still reading.
        std::erase_if(clips, [](const auto& entry) { return entry.second.clip.expired(); });
        // The map keeps its elements in place as it grows, so pointers into these bytes outlast
        // the adding of other clips.
        auto [it, fresh] = clips.try_emplace(clip->GetInstanceID());
        if (!fresh) return &it->second.bytes;
        it->second.clip = clip;
        SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, Uint8(clip->channels()), clip->frequency(),
                                                     format, Uint8(channelsOut), frequency);
        // The entry stays empty, which Start takes as nothing to play.
        if (!stream) return &it->second.bytes;
        const auto& samples = clip->data();
        SDL_AudioStreamPut(stream, samples.data(), int(samples.size() * sizeof(float)));
        // The stream may hold back the last samples while resampling; flushing brings them out
        // before the size is asked.
        SDL_AudioStreamFlush(stream);
        it->second.bytes.resize(size_t(SDL_AudioStreamAvailable(stream)));
        const int got = SDL_AudioStreamGet(stream, it->second.bytes.data(), int(it->second.bytes.size()));
        // A failed read returns -1, which leaves no bytes.
        it->second.bytes.resize(size_t(std::max(0, got)));
        SDL_FreeAudioStream(stream);
        return &it->second.bytes;
    }

    // Clearing the pointer makes a second call harmless.
    void Release(Playing& p) {
        if (p.chunk) Mix_FreeChunk(p.chunk);
        p.chunk = nullptr;
    }

    // The channel still belongs to the voice (it may have finished and been handed to another).
    bool Owns(Voice voice, const Playing& p) const {
        return p.channel >= 0 && channelVoice[size_t(p.channel)] == voice;
    }

    // A paused channel counts as playing, so a paused voice keeps its place. When all are busy the
    // answer is -1 and Start drops the new sound instead of cutting off another.
    int FreeChannel() const {
        for (int c = 0; c < int(channelVoice.size()); ++c)
            if (!Mix_Playing(c)) return c;
        return -1;
    }
};

SdlMixerBackend::SdlMixerBackend(int channels) : impl_(std::make_unique<Impl>()) {
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0)
        throw std::runtime_error(std::string("no sound device: ") + Mix_GetError());
    Mix_AllocateChannels(channels);
    int outChannels = 0;
    // The device may run at other values than those requested, so conversion and offsets use what
    // it reports.
    Mix_QuerySpec(&impl_->frequency, &impl_->format, &outChannels);
    impl_->channelsOut = outChannels;
    impl_->frameBytes = int(SDL_AUDIO_BITSIZE(impl_->format) / 8) * outChannels;
    impl_->channelVoice.assign(size_t(channels), 0);
}

// Channels stop before their chunks are freed, and the mixer closes before impl_ ends the audio
// subsystem.
SdlMixerBackend::~SdlMixerBackend() {
    Mix_HaltChannel(-1);
    for (auto& [voice, p] : impl_->voices) impl_->Release(p);
    Mix_CloseAudio();
}

// Stops any earlier sound of the same voice first. Each early return leaves the voice without an
// entry, so ChannelOf gives -1.
void SdlMixerBackend::Start(Voice voice, const AudioPlayRequest& request) {
    Stop(voice, false);
    if (!request.clip || !request.clip->HasData()) return;
    const std::vector<uint8_t>* bytes = impl_->Convert(request.clip);
    const int channel = impl_->FreeChannel();
    if (!bytes || bytes->empty() || channel < 0) return;
    // Starting part-way in: the chunk views the rest of the clip.
    size_t offset =
        size_t(std::max(0.0, double(request.position) * impl_->frequency)) * size_t(impl_->frameBytes);
    // Whole frames are counted before multiplying, so playback starts on a frame boundary: 1.5
    // seconds at 44100 Hz with 4-byte frames is byte 264600.
    if (offset >= bytes->size()) return;
    // A channel that finished on its own may still list an older voice.
    for (auto it = impl_->voices.begin(); it != impl_->voices.end();) {
        if (it->second.channel == channel) {
            impl_->Release(it->second);
            it = impl_->voices.erase(it);
        } else {
            ++it;
        }
    }
    auto* start = const_cast<Uint8*>(bytes->data() + offset);
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(start, Uint32(bytes->size() - offset));
    if (!chunk) return;
    // Set before playing, because the channel still has the volume of its last voice.
    Mix_Volume(channel, MixerVolume(request.volume));
    // The mixer takes -1 as repeating forever and 0 as playing once.
    if (Mix_PlayChannel(channel, chunk, request.loop ? -1 : 0) < 0) {
        Mix_FreeChunk(chunk);
        return;
    }
    impl_->channelVoice[size_t(channel)] = voice;
    impl_->voices[voice] = Impl::Playing{channel, request.clip, chunk};
}

// Halts the channel only if it is still this voice's; otherwise a newer sound would be cut off.
// The entry goes either way.
void SdlMixerBackend::Stop(Voice voice, bool) {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end()) return;
    if (impl_->Owns(voice, it->second)) {
        Mix_HaltChannel(it->second.channel);
        impl_->channelVoice[size_t(it->second.channel)] = 0;
    }
    impl_->Release(it->second);
    impl_->voices.erase(it);
}

void SdlMixerBackend::SetPaused(Voice voice, bool paused) {
    auto it = impl_->voices.find(voice);
    if (it == impl_->voices.end() || !impl_->Owns(voice, it->second)) return;
    if (paused)
        Mix_Pause(it->second.channel);
    else
        Mix_Resume(it->second.channel);
}

void SdlMixerBackend::SetVolume(Voice voice, float volume) {
    auto it = impl_->voices.find(voice);
    // Without the ownership check, a finished voice could change the volume of the sound that now
    // uses its channel.
    if (it == impl_->voices.end() || !impl_->Owns(voice, it->second)) return;
    Mix_Volume(it->second.channel, MixerVolume(volume));
}

void SdlMixerBackend::SetPitch(Voice, float) {}

int SdlMixerBackend::playingChannels() const {
    return Mix_Playing(-1);
}

int SdlMixerBackend::ChannelOf(Voice voice) const {
    auto it = impl_->voices.find(voice);
    // A voice still owns its channel after finishing, until another takes it, hence the extra
    // question whether it is playing.
    if (it == impl_->voices.end() || !impl_->Owns(voice, it->second) || !Mix_Playing(it->second.channel))
        return -1;
    return it->second.channel;
}

float SdlMixerBackend::ChannelVolume(int channel) const {
    // Passing -1 reads the volume without changing it. Rounding shows: 0.3 is stored as 38 and
    // comes back as 0.296875.
    return float(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME;
}

bool SdlMixerBackend::ChannelPaused(int channel) const {
    return Mix_Paused(channel) != 0;
}

}  // namespace engine
