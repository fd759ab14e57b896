#include "engine/audio/audio_clip.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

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

float Sample(const uint8_t* p, int bits, bool isFloat) {
    switch (bits) {
        case 8:
            return (float(p[0]) - 128.0f) / 128.0f;
        case 16:
            return float(int16_t(U16(p))) / 32768.0f;
        case 24: {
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

std::shared_ptr<AudioClip> AudioClip::DecodeWav(std::span<const uint8_t> bytes, const std::string& name) {
    auto fail = [&](const std::string& why) -> std::runtime_error {
        return std::runtime_error(name + ": not a readable WAV file: " + why);
    };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw fail("no RIFF WAVE header");
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::span<const uint8_t> samples;
    bool haveFormat = false, haveData = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint8_t* chunk = bytes.data() + at;
        const uint32_t size = U32(chunk + 4);
        if (at + 8 + size > bytes.size()) {
            // A truncated data chunk still plays what it has.
            if (std::memcmp(chunk, "data", 4) != 0) throw fail("a chunk runs past the end");
        }
        const size_t available = std::min<size_t>(size, bytes.size() - at - 8);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (available < 16) throw fail("short format chunk");
            format = U16(chunk + 8);
            channels = U16(chunk + 10);
            rate = int(U32(chunk + 12));
            bits = U16(chunk + 22);
            if (format == 0xFFFE && available >= 26) format = U16(chunk + 32);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            samples = bytes.subspan(at + 8, available);
            haveData = true;
        }
        at += 8 + size + (size & 1);
    }
    if (!haveFormat || !haveData) throw fail("missing format or data chunk");
    const bool isFloat = format == 3;
    if ((format != 1 && !isFloat) || (isFloat && bits != 32))
        throw fail("unsupported encoding " + std::to_string(format));
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw fail("unsupported sample size " + std::to_string(bits));
    if (channels < 1 || rate < 1) throw fail("bad channel count or rate");
    const size_t stride = size_t(bits / 8);
    const size_t count = samples.size() / stride / size_t(channels) * size_t(channels);
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->channels_ = channels;
    clip->frequency_ = rate;
    clip->data_.resize(count);
    for (size_t i = 0; i < count; ++i) clip->data_[i] = Sample(samples.data() + i * stride, bits, isFloat);
    clip->length_ = float(double(count / size_t(channels)) / rate);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open sound " + file.string());
    // In one read: a music loop is a few hundred kilobytes, too many to take a byte at a time.
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw std::runtime_error("cannot read sound " + file.string());
    auto clip = DecodeWav(bytes, file.stem().string());
    return clip;
}

namespace {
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
