#pragma once
// Sound through SDL2_mixer: every voice of the audio system plays on a mixer channel, so
// one-shots overlap, looping clips (music) loop, and volume and pause act per voice. Clips are
// converted to the device's format once, when first played. Pitch is not supported by the mixer
// and is ignored. Clips without samples (descriptions) play silently.
#include <memory>

#include "engine/audio/audio.h"

namespace engine {

class SdlMixerBackend final : public AudioBackend {
  public:
    // Opens the default sound device (or the one SDL_AUDIODRIVER names); throws
    // std::runtime_error when there is none.
    explicit SdlMixerBackend(int channels = 32);
    ~SdlMixerBackend() override;

    void Start(Voice voice, const AudioPlayRequest& request) override;
    void Stop(Voice voice, bool ended) override;
    void SetPaused(Voice voice, bool paused) override;
    void SetVolume(Voice voice, float volume) override;
    void SetPitch(Voice voice, float pitch) override;

    // Mixer channels sounding now (paused ones included).
    int playingChannels() const;
    // The channel a voice plays on, -1 when it plays on none (silent, stopped, finished).
    int ChannelOf(Voice voice) const;
    // The channel's volume, 0..1.
    float ChannelVolume(int channel) const;
    bool ChannelPaused(int channel) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
