#pragma once
// Audio clips: a sound's name and length, and its samples when it was loaded from a WAV file.
// Headless content may describe a clip in JSON ({"type": "AudioClip", "length": 2.5}).
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/data/fields.h"
#include "engine/data/resources.h"

namespace engine {

class AudioClip : public Asset {
  public:
    AudioClip() = default;
    // A clip made in code: its length and format, without samples.
    static std::shared_ptr<AudioClip> Create(std::string name, float lengthSeconds, int channels = 1,
                                             int frequency = 44100);

    float length() const { return length_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    int samples() const { return static_cast<int>(double(length_) * frequency_); }  // sample frames
    // Interleaved samples in -1..1 (empty for a description). A clip read from a file converts
    // its samples on the first call (main thread): loading a scene does not pay for sounds it
    // never plays.
    const std::vector<float>& data() const;
    bool HasData() const { return !data_.empty() || encoded_.size() > encodedAt_; }

    // Reads a RIFF WAVE file (PCM 8/16/24/32 bits or 32-bit float); throws std::runtime_error
    // naming the file when it cannot. Every check is made here; only the samples' conversion
    // waits for data().
    static std::shared_ptr<AudioClip> LoadWav(const std::filesystem::path& file);
    static std::shared_ptr<AudioClip> DecodeWav(std::span<const uint8_t> bytes, const std::string& name);

  private:
    // The format of the clip in `bytes`, and where its samples lie in them.
    static std::shared_ptr<AudioClip> ReadWav(std::span<const uint8_t> bytes, const std::string& name,
                                              std::span<const uint8_t>& samples);

  public:
    template <class V>
    void Fields(V& v) {
        v("length", length_);
        v("channels", channels_);
        v("frequency", frequency_);
        if constexpr (V::isReading) {
            if (length_ < 0) v.context().Fail(v.path() + "/length", "a clip length must not be negative");
            if (channels_ < 1) v.context().Fail(v.path() + "/channels", "a clip needs at least one channel");
            if (frequency_ < 1) v.context().Fail(v.path() + "/frequency", "the frequency must be positive");
        }
    }

  private:
    float length_ = 0;
    int channels_ = 1;
    int frequency_ = 44100;
    mutable std::vector<float> data_;
    // The file's bytes, until data() converts the samples in them (from encodedAt_).
    mutable std::string encoded_;
    mutable size_t encodedAt_ = 0;
    int bits_ = 16;
    bool isFloat_ = false;
};

}  // namespace engine
