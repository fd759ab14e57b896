/*
 * Turns RIFF WAVE bytes into clips and decodes their samples late. ReadWav walks the chunks, makes
 * every format check and reports which bytes hold whole sample frames; DecodeWav copies those
 * bytes, while LoadWav keeps the file's own buffer and an offset into it. The first call of data()
 * converts them to floats through Sample and frees the encoded bytes, so a clip holds either form
 * but not both. A loader for ".wav" is registered during static initialisation.
 */
#include "engine/audio/audio_clip.h"

#include <cstring>
#include <stdexcept>

#include "engine/core/input_limits.h"
#include "engine/data/registry.h"

namespace engine {

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, float lengthSeconds, int channels,
                                             int frequency) {
    if (lengthSeconds < 0 || channels < 1 || frequency < 1)
        throw std::invalid_argument("AudioClip::Create: length, channels and frequency must be positive");
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->length_ = lengthSeconds;
    clip->channels_ = channels;
    clip->frequency_ = frequency;
    return clip;
}

namespace {

uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// Reads one little-endian sample of `bits` bits, scaled by half the integer range. ReadWav lets
// only 8, 16, 24 and 32 bits through, so the default case is the 32-bit one.
float Sample(const uint8_t* p, int bits, bool isFloat) {
    switch (bits) {
        case 8:
            // WAV stores 8-bit samples unsigned with silence at 128: 0 gives -1, 128 gives 0 and
            // 255 gives about 0.992.
            return (float(p[0]) - 128.0f) / 128.0f;
        case 16:
            return float(int16_t(U16(p))) / 32768.0f;
        case 24: {
            // The three bytes go into the top of the word so that the shift back down copies the
            // sign: FF FF FF becomes 0xFFFFFF00 and then -1, not 16777215.
            int32_t v = int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24) >> 8;
            return float(v) / 8388608.0f;
        }
        default: {
            const uint32_t raw = U32(p);
            if (isFloat) {
                float f;
                std::memcpy(&f, &raw, sizeof f);
                return f;
            }
            return float(double(int32_t(raw)) / 2147483648.0);
        }
    }
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::ReadWav(std::span<const uint8_t> bytes, const std::string& name,
                                              std::span<const uint8_t>& kept) {
    auto fail = [&](const std::string& why) -> std::runtime_error {
        return std::runtime_error(name + ": not a readable WAV file: " + why);
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw fail("no RIFF WAVE header");
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::span<const uint8_t> samples;
    bool haveFormat = false, haveData = false;
    // Every length is checked against the bytes left, in 64 bits: a chunk size near 4 GB must
    // not wrap round to a step of nothing.
    for (uint64_t at = 12; bytes.size() - at >= 8;) {
        const uint8_t* chunk = bytes.data() + at;
        const uint64_t size = U32(chunk + 4);
        const uint64_t left = bytes.size() - at - 8;
        if (size > left) {
            // A truncated data chunk still plays what it has.
            if (std::memcmp(chunk, "data", 4) != 0) throw fail("a chunk runs past the end");
        }
        const size_t available = static_cast<size_t>(std::min(size, left));
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16) throw fail("short format chunk");
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            // The mask keeps the rate from turning negative as an int; a rate of 0x80000000
            // becomes 0 and is refused below.
            rate = int(U32(chunk + 12) & 0x7fffffff);
            bits = U16(chunk + 22);
            // 0xFFFE marks the extensible format, whose real encoding is in the first two bytes of
            // the subformat, 24 bytes into the chunk body; hence the need for 26 bytes.
            if (format == 0xFFFE && available >= 26) format = U16(chunk + 32);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            samples = bytes.subspan(static_cast<size_t>(at + 8), available);
            haveData = true;
        }
        // Chunks are padded to an even length, so a size of 5 steps 8 + 5 + 1 = 14 bytes. A step
        // beyond the end, from a truncated data chunk or a missing last pad byte, ends the walk,
        // which keeps `at` within the buffer for the subtraction in the loop's condition.
        const uint64_t step = 8 + size + (size & 1);
        if (step > bytes.size() - at) break;
        at += step;
    }
    if (!haveFormat || !haveData) throw fail("missing format or data chunk");
    const bool isFloat = format == 3;
    if ((format != 1 && !isFloat) || (isFloat && bits != 32))
        throw fail("unsupported encoding " + std::to_string(format));
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw fail("unsupported sample size " + std::to_string(bits));
    if (channels < 1 || rate < 1) throw fail("bad channel count or rate");
    const size_t stride = size_t(bits / 8);
    // Rounds down to whole frames: 11 bytes of 16-bit stereo hold 5 samples, of which 4 (2 frames,
    // 8 bytes) are kept.
    const size_t count = samples.size() / stride / size_t(channels) * size_t(channels);
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->channels_ = channels;
    clip->frequency_ = rate;
    kept = samples.first(count * stride);
    clip->bits_ = bits;
    clip->isFloat_ = isFloat;
    clip->length_ = float(double(count / size_t(channels)) / rate);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::DecodeWav(std::span<const uint8_t> bytes, const std::string& name) {
    std::span<const uint8_t> samples;
    auto clip = ReadWav(bytes, name, samples);
    // The caller's bytes need not outlive this call, so the samples are copied; encodedAt_ stays
    // 0.
    clip->encoded_.assign(reinterpret_cast<const char*>(samples.data()), samples.size());
    return clip;
}

const std::vector<float>& AudioClip::data() const {
    // Encoded bytes beyond the offset mean the conversion is still due. Clearing both afterwards
    // makes later calls return data_ directly.
    if (encoded_.size() > encodedAt_) {
        const size_t stride = size_t(bits_ / 8);
        const size_t count = (encoded_.size() - encodedAt_) / stride;
        const auto* bytes = reinterpret_cast<const uint8_t*>(encoded_.data()) + encodedAt_;
        data_.resize(count);
        for (size_t i = 0; i < count; ++i) data_[i] = Sample(bytes + i * stride, bits_, isFloat_);
        encoded_.clear();
        encoded_.shrink_to_fit();
        encodedAt_ = 0;
    }
    return data_;
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file) {
    std::string text;
    try {
        text = ReadWholeFile(file);
    } catch (const std::exception& e) {
        throw std::runtime_error("sound " + file.string() + ": " + e.what());
    }
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    std::span<const uint8_t> samples;
    auto clip = ReadWav(std::span(data, text.size()), file.stem().string(), samples);
    // The file's text is kept as it is (no copy); what follows the samples is cut off.
    if (samples.empty()) return clip;
    // An offset, unlike a pointer, stays valid when the string is moved into the clip.
    clip->encodedAt_ = static_cast<size_t>(samples.data() - data);
    text.resize(clip->encodedAt_ + samples.size());
    clip->encoded_ = std::move(text);
    return clip;
}

namespace {
// The constant exists for its initialiser, which registers the loader as a side effect.
const bool kWavLoader = [] {
    Resources::RegisterLoader(typeid(AudioClip), ".wav",
                              [](const std::filesystem::path& file, const std::string&) {
                                  return std::static_pointer_cast<Asset>(AudioClip::LoadWav(file));
                              });
    return true;
}();
}  // namespace

}  // namespace engine

ENGINE_REGISTER(engine::AudioClip) {}
