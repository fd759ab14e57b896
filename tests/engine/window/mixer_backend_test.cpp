/*
 * Plays a generated tone through the SDL mixer backend and checks which channel each voice gets,
 * with what volume and pause state. Callers name voices by their own ids; the backend maps an id
 * to a mixer channel, and ChannelOf gives -1 when the voice has none. The fixture makes a fresh
 * backend and tone for each test, after choosing SDL's dummy driver, so no sound hardware is
 * needed. The last test hands the backend to the audio system and drives it through an audio
 * source instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/window/sdl_mixer_backend.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::AudioClip;
using engine::AudioPlayRequest;
using engine::SdlMixerBackend;

// A mono 16-bit tone as a WAV file's bytes.
std::vector<uint8_t> ToneWav(float seconds, int frequency = 22050) {
    const auto frames = uint32_t(seconds * float(frequency));
    std::vector<uint8_t> out;
    // Writes the low bytes of a value, lowest first, as WAV wants them: 16 in 4 bytes becomes 10
    // 00 00 00 in hex.
    auto put = [&](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    // The size of all that follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for
    // the data chunk's header, and 2 per sample.
    put(36 + frames * 2, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(uint32_t(frequency), 4);
    // Bytes per second: the sample rate times the 2 bytes of one mono sample.
    put(uint32_t(frequency) * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(frames * 2, 4);
    // The casts keep the bit pattern of negative samples: -1 becomes 0xFFFF and is written as FF
    // FF.
    for (uint32_t i = 0; i < frames; ++i)
        put(uint32_t(uint16_t(int16_t(8000 * std::sin(float(i) * 0.05f)))), 2);
    return out;
}

// The mixer on SDL's dummy device: it mixes without speakers, as on a machine without sound.
class MixerBackendTest : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Has to be set before the backend is made, since SDL reads it when it opens the audio.
        // The 1 replaces a value already in the environment.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        backend = std::make_unique<SdlMixerBackend>(8);
        tone = AudioClip::DecodeWav(ToneWav(2.0f), "tone");
    }
    void TearDown() override {
        // The backend goes before the world is torn down. In the test that has moved it away the
        // pointer is already null, and the reset does nothing.
        backend.reset();
        WorldTest::TearDown();
    }
    AudioPlayRequest Request(bool loop = false, float volume = 1.0f) {
        AudioPlayRequest r;
        r.clip = tone;
        r.loop = loop;
        r.volume = volume;
        return r;
    }
    std::unique_ptr<SdlMixerBackend> backend;
    std::shared_ptr<AudioClip> tone;
};

TEST_F(MixerBackendTest, VoicesOverlapOnTheirOwnChannelsWithTheirOwnVolume) {
    backend->Start(1, Request(true, 0.5f));
    backend->Start(2, Request(false, 1.0f));
    const int music = backend->ChannelOf(1), shot = backend->ChannelOf(2);
    ASSERT_GE(music, 0);
    ASSERT_GE(shot, 0);
    EXPECT_NE(music, shot);
    EXPECT_EQ(backend->playingChannels(), 2);
    // SDL_mixer keeps volumes as whole steps up to 128, so the comparisons allow a small
    // difference.
    EXPECT_NEAR(backend->ChannelVolume(music), 0.5f, 0.01f);
    backend->SetVolume(1, 0.25f);
    EXPECT_NEAR(backend->ChannelVolume(music), 0.25f, 0.01f);
    EXPECT_NEAR(backend->ChannelVolume(shot), 1.0f, 0.01f);

    backend->SetPaused(1, true);
    EXPECT_TRUE(backend->ChannelPaused(music));
    EXPECT_FALSE(backend->ChannelPaused(shot));
    backend->SetPaused(1, false);
    EXPECT_FALSE(backend->ChannelPaused(music));

    backend->Stop(1, false);
    EXPECT_EQ(backend->ChannelOf(1), -1);
    EXPECT_EQ(backend->ChannelOf(2), shot);
    EXPECT_EQ(backend->playingChannels(), 1);
}

TEST_F(MixerBackendTest, DescriptionsAndPositionsPastTheEndPlaySilently) {
    AudioPlayRequest described;
    // This clip has a name and a length but was given no samples, so there is nothing to play.
    described.clip = AudioClip::Create("described", 1.0f);
    backend->Start(1, described);
    AudioPlayRequest late = Request();
    // The tone lasts 2 seconds, so a start at 5 is past its end.
    late.position = 5.0f;
    backend->Start(2, late);
    EXPECT_EQ(backend->ChannelOf(1), -1);
    EXPECT_EQ(backend->ChannelOf(2), -1);
    EXPECT_EQ(backend->playingChannels(), 0);
    backend->Stop(1, true);  // stopping a silent voice is harmless
}

TEST_F(MixerBackendTest, AStoppedVoiceDoesNotStopTheNextOneOnItsChannel) {
    backend->Start(1, Request());
    const int channel = backend->ChannelOf(1);
    backend->Stop(1, false);
    backend->Start(2, Request());
    EXPECT_EQ(backend->ChannelOf(2), channel);  // the freed channel is taken again
    // Id 1 no longer owns the channel; stopping it again must not silence voice 2, which now plays
    // there.
    backend->Stop(1, false);
    EXPECT_EQ(backend->ChannelOf(2), channel);
}

TEST_F(MixerBackendTest, TheAudioSystemPlaysSourcesThroughIt) {
    auto& system = world->Get<engine::AudioSystem>();
    auto owned = std::move(backend);
    // The system takes ownership on the next line; this reference keeps the mixer within reach for
    // the checks.
    SdlMixerBackend& mixer = *owned;
    system.SetBackend(std::move(owned));
    auto& source = Make("Music").AddComponent<engine::AudioSource>();
    source.playOnAwake = false;
    source.clip = tone;
    source.loop = true;
    source.Play();
    source.PlayOneShot(tone, 0.5f);
    EXPECT_EQ(mixer.playingChannels(), 2);
    engine::AudioListener::setPause(true);
    // The pause reaches the channels with the world's next tick.
    Tick();
    int paused = 0;
    for (int c = 0; c < 8; ++c) paused += mixer.ChannelPaused(c) ? 1 : 0;
    EXPECT_EQ(paused, 2);
    engine::AudioListener::setPause(false);
    // One Stop ends both the looping clip and the one-shot, with no tick in between.
    source.Stop();
    EXPECT_EQ(mixer.playingChannels(), 0);
}

}  // namespace
}  // namespace stash::testing
