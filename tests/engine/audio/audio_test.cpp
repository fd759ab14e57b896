/*
 * Checks sound playback without a sound device: sources play into a null backend that records
 * starts, stops and natural ends with their times, and the tests read those records back. Tests
 * move game time with Tick(count, step), so an expected time such as 0.3 follows from the steps
 * taken. The fixture supplies sources that stay silent until played and a history that can be
 * compared whole. The last two tests turn to loading: they write WAV bytes by hand and check what
 * the decoder makes of them.
 */
#include "engine/audio/audio.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/data/event.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::AudioClip;
using engine::AudioSource;
using Kind = engine::NullAudioBackend::Kind;
// (kind, clip, time) of records, for comparing whole histories.
using Timeline = std::vector<std::tuple<Kind, std::string, double>>;

class AudioTest : public WorldTest {
  protected:
    engine::NullAudioBackend& Recorder() { return *world->Get<engine::AudioSystem>().recorder(); }
    AudioSource& Source(const std::string& name = "Speaker") {
        auto& source = Make(name).AddComponent<AudioSource>();
        // Cleared so that the history begins with what the test plays itself; the test of disabled
        // sources turns it on where it needs it.
        source.playOnAwake = false;
        return source;
    }
    // Every record so far.
    Timeline History() {
        Timeline out;
        // Times are sums of float steps and tuples compare exactly, so each time is rounded to
        // whole milliseconds: 0.30000001 becomes 300 / 1000 and equals the literal 0.3.
        for (const auto& r : Recorder().records())
            out.emplace_back(r.kind, r.clip, std::round(r.time * 1000) / 1000);
        return out;
    }
};

TEST_F(AudioTest, OneShotsOverlapAndEachEndsAfterItsLength) {
    auto& source = Source();
    auto hit = AudioClip::Create("hit", 0.3f);
    source.PlayOneShot(hit);
    Tick(1, 0.1f);
    source.PlayOneShot(hit, 0.5f);
    EXPECT_EQ(source.voiceCount(), 2);
    EXPECT_FALSE(source.IsPlaying()) << "one-shots are not the source's clip";
    // Seven steps of 0.1 s have now passed: the first hit, started at 0, ended at 0.3, and the
    // second, started at 0.1, ended at 0.4.
    Tick(6, 0.1f);
    EXPECT_EQ(source.voiceCount(), 0);
    EXPECT_EQ(History(), (Timeline{{Kind::Start, "hit", 0.0},
                                   {Kind::Start, "hit", 0.1},
                                   {Kind::End, "hit", 0.3},
                                   {Kind::End, "hit", 0.4}}));
    EXPECT_FLOAT_EQ(Recorder().records()[1].volume, 0.5f);
}

TEST_F(AudioTest, MusicLoopsUntilStoppedAndPlayRestartsIt) {
    auto& source = Source("Music");
    source.clip = AudioClip::Create("menu", 1.0f);
    source.loop = true;
    source.Play();
    // 3.5 s through a 1 s loop leaves the position at 0.5. Wrapping round writes no record: the
    // history below goes from the start at 0 straight to the stop at 3.5.
    Tick(35, 0.1f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_NEAR(source.time(), 0.5f, 1e-3f);
    source.Play();  // restarts
    EXPECT_NEAR(source.time(), 0.0f, 1e-6f);
    Tick(1, 0.1f);
    source.Stop();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(History(), (Timeline{{Kind::Start, "menu", 0.0},
                                   {Kind::Stop, "menu", 3.5},
                                   {Kind::Start, "menu", 3.5},
                                   {Kind::Stop, "menu", 3.6}}));
    EXPECT_TRUE(Recorder().records()[0].loop);
}

TEST_F(AudioTest, ADisabledSourceStopsAndPlaysNothing) {
    auto& source = Source();
    source.clip = AudioClip::Create("music", 10.0f);
    source.Play();
    source.PlayOneShot(AudioClip::Create("click", 1.0f));
    Tick(1, 0.1f);
    source.setEnabled(false);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(Recorder().playing(), 0);
    // Both voices were stopped, the clip's and the one-shot's, and recorded as Stop rather than
    // End because neither had reached its length.
    EXPECT_EQ(Recorder().RecordsOf(Kind::Stop).size(), 2u);

    engine::LogCapture log;
    Recorder().Clear();
    source.Play();
    source.PlayOneShot(source.clip);
    EXPECT_TRUE(Recorder().records().empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "disabled audio source"));

    source.gameObject().SetActive(true);
    source.setEnabled(true);
    // Set only after the component is enabled again, so that the sound checked below comes from
    // the object being shown and not from setEnabled.
    source.playOnAwake = true;
    source.gameObject().SetActive(false);
    source.gameObject().SetActive(true);
    EXPECT_TRUE(source.IsPlaying()) << "plays on awake when shown again";
}

TEST_F(AudioTest, MuteAndListenerVolumeReachTheBackendAndTheListenerPauseFreezesTime) {
    auto& source = Source();
    source.clip = AudioClip::Create("music", 1.0f);
    source.Play();
    const auto voice = Recorder().records().back().voice;
    engine::AudioListener::setVolume(0.5f);
    EXPECT_FLOAT_EQ(Recorder().VolumeOf(voice), 0.5f);
    source.mute = true;
    Tick(1, 0.1f);
    EXPECT_FLOAT_EQ(Recorder().VolumeOf(voice), 0.0f);
    EXPECT_TRUE(source.IsPlaying()) << "a muted source still plays";

    engine::AudioListener::setPause(true);
    Tick(20, 0.1f);
    EXPECT_NEAR(source.time(), 0.1f, 1e-4f);
    engine::AudioListener::setPause(false);
    // The pause held the position at 0.1 s through 2 s of ticks, so ten more steps bring it to 1.1
    // s, past the end of the 1 s clip.
    Tick(10, 0.1f);
    EXPECT_FALSE(source.IsPlaying());
}

// A game without a sound device plays on the null backend for as long as it runs.
TEST_F(AudioTest, AnHourOfSoundsKeepsARecentHistoryAndWholeCounts) {
    constexpr size_t kHistory = engine::NullAudioBackend::kHistory;
    auto& music = Source("Music");
    music.clip = AudioClip::Create("menu", 1.0f);
    music.loop = true;
    music.Play();
    auto& source = Source();
    auto hit = AudioClip::Create("hit", 0.01f);
    // Each hit leaves a start and an end, so about six times kHistory records are made and the
    // music's start has long been dropped. CountStarts must therefore keep its totals apart from
    // the kept records.
    const int hits = 3 * static_cast<int>(kHistory);
    for (int i = 0; i < hits; ++i) {
        source.PlayOneShot(hit);
        // A 0.02 s step outlasts the 0.01 s hit, so each one has ended before the next starts.
        Tick(1, 0.02f);
    }
    EXPECT_EQ(Recorder().CountStarts("hit"), hits);
    EXPECT_EQ(Recorder().CountStarts("menu"), 1);
    EXPECT_LE(Recorder().records().size(), kHistory) << "the history is bounded";
    EXPECT_EQ(Recorder().records().back().kind, Kind::End);
    EXPECT_EQ(Recorder().playing(), 1) << "the music plays on";
    music.Stop();
    EXPECT_EQ(Recorder().records().back().kind, Kind::Stop);
    EXPECT_EQ(Recorder().records().back().clip, "menu") << "the stop names the clip started long before";
    EXPECT_TRUE(Recorder().records().back().loop);
    Recorder().Clear();
    EXPECT_EQ(Recorder().CountStarts("hit"), 0);
}

TEST_F(AudioTest, PlayAndStopAreBindableByName) {
    auto& source = Source();
    source.clip = AudioClip::Create("jingle", 5.0f);
    engine::Event<> start, stop;
    start.AddPersistentCall(source, "Play");
    stop.AddPersistentCall(source, "Stop");
    start.Invoke();
    EXPECT_TRUE(source.IsPlaying());
    stop.Invoke();
    EXPECT_FALSE(source.IsPlaying());
}

TEST_F(AudioTest, ClipsLoadFromWavFilesAndDescriptions) {
    TempDir dir;
    engine::Paths::SetContentDir(dir.path());
    std::filesystem::create_directories(dir.path() / "Resources/Sounds");
    // 0.5 s of 16-bit stereo at 8 kHz.
    const uint32_t frames = 4000, rate = 8000, channels = 2, bytes = frames * channels * 2;
    std::ofstream wav(dir.path() / "Resources/Sounds/coin.wav", std::ios::binary);
    // Writes the bytes as they lie in memory, which relies on a little-endian host, since WAV
    // stores its numbers low byte first.
    auto u32 = [&](uint32_t v) { wav.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { wav.write(reinterpret_cast<const char*>(&v), 2); };
    wav << "RIFF";
    u32(36 + bytes);
    wav << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(uint16_t(channels));
    u32(rate);
    u32(rate * channels * 2);
    u16(uint16_t(channels * 2));
    u16(16);
    wav << "data";
    u32(bytes);
    // The first left sample is 0x4000, 16384 of 32768, which must decode to 0.5; the others are
    // silent.
    for (uint32_t i = 0; i < frames * channels; ++i) u16(i == 0 ? 0x4000 : 0);
    wav.close();
    std::ofstream(dir.path() / "Resources/Sounds/menu.json") << R"({"type": "AudioClip", "length": 42.5})";

    auto coin = engine::Resources::Load<AudioClip>("Sounds/coin");
    ASSERT_NE(coin, nullptr);
    EXPECT_FLOAT_EQ(coin->length(), 0.5f);
    EXPECT_EQ(coin->channels(), 2);
    EXPECT_EQ(coin->frequency(), 8000);
    EXPECT_FLOAT_EQ(coin->data()[0], 0.5f);
    auto menu = engine::Resources::Load<AudioClip>("Sounds/menu");
    ASSERT_NE(menu, nullptr);
    EXPECT_FLOAT_EQ(menu->length(), 42.5f);
    EXPECT_EQ(menu->name, "menu");
    EXPECT_FALSE(menu->HasData());
    const std::vector<uint8_t> junk = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    EXPECT_THROW(AudioClip::DecodeWav(junk, "junk"), std::runtime_error);
}

// Chunk sizes near 4 GB once wrapped round to a step of nothing in 32 bits, and the read never
// ended. Each now ends: a chunk past the end is refused, a data chunk plays what it has.
TEST_F(AudioTest, ChunkSizesNear4GBEndTheRead) {
    struct Case {
        const char* chunk;
        uint32_t size;
        bool plays;
    };
    // Adding the 8-byte chunk header to 0xFFFFFFF8 gives exactly 2^32, which is 0 in 32 bits;
    // 0xFFFFFFF7 is odd, and its pad byte brings it to the same. The largest sizes would wrap to
    // small steps instead.
    const Case cases[] = {{"data", 0xFFFFFFF7u, true},  {"data", 0xFFFFFFF8u, true},
                          {"data", 0xFFFFFFFFu, true},  {"LIST", 0xFFFFFFF7u, false},
                          {"LIST", 0xFFFFFFF8u, false}, {"LIST", 0xFFFFFFFEu, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.chunk) + " " + std::to_string(c.size));
        std::vector<uint8_t> wav;
        auto bytes = [&](const char* s) { wav.insert(wav.end(), s, s + 4); };
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) wav.push_back(uint8_t(v >> (8 * i)));
        };
        auto u16 = [&](uint16_t v) {
            wav.push_back(uint8_t(v));
            wav.push_back(uint8_t(v >> 8));
        };
        bytes("RIFF");
        u32(0);
        bytes("WAVE");
        bytes("fmt ");
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        u32(16000);
        u16(2);
        u16(16);
        bytes(c.chunk);
        u32(c.size);
        // Sixteen bytes of mono 16-bit samples, 8 in all, whatever size the chunk claims.
        for (int i = 0; i < 8; ++i) u16(0x4000);
        // A well-formed data chunk follows, but inside the span LIST claims, so the decoder must
        // refuse the file and not go on to find it.
        if (!c.plays) {
            bytes("data");
            u32(4);
            u32(0);
        }
        if (c.plays) {
            auto clip = AudioClip::DecodeWav(wav, "huge");
            EXPECT_EQ(clip->samples(), 8) << "the truncated data chunk plays what it has";
        } else {
            EXPECT_THROW(AudioClip::DecodeWav(wav, "huge"), std::runtime_error);
        }
    }
}

}  // namespace
}  // namespace stash::testing
