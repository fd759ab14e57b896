#pragma once
// Module audio: clips, audio sources and the audio system with its backends; builds on scene, data and core.
// Sound playback: AudioSource components play clips through the audio system, which hands
// every start and stop to a backend. The null backend plays nothing and records what it was
// asked, with the audio time (unscaled seconds since the world started); the app installs a
// device backend where there is one, so a headless game keeps the null one for as long as it runs. Sounds run
// on unscaled time: the game's time scale does not slow them, the listener's pause does.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/scene/game_object.h"
#include "engine/scene/world.h"

namespace engine {

class AudioSource;

struct AudioPlayRequest {
    std::shared_ptr<AudioClip> clip;
    std::string source;  // the source's object name
    float volume = 1;    // source volume x one-shot scale x listener volume, 0 when muted
    float pitch = 1;
    bool loop = false;
    bool oneShot = false;
    float position = 0;  // seconds into the clip
};

class AudioBackend {
  public:
    using Voice = uint64_t;
    virtual ~AudioBackend() = default;
    virtual void Start(Voice voice, const AudioPlayRequest& request) = 0;
    // `ended`: the clip played to its end (not looping) rather than being stopped.
    virtual void Stop(Voice voice, bool ended) = 0;
    virtual void SetPaused(Voice voice, bool paused) = 0;
    virtual void SetVolume(Voice voice, float volume) = 0;
    virtual void SetPitch(Voice voice, float pitch) = 0;
};

class NullAudioBackend : public AudioBackend {
  public:
    enum class Kind { Start, Stop, End, Pause, Resume };
    struct Record {
        Kind kind;
        Voice voice;
        std::string clip;
        std::string source;
        double time;  // audio time
        bool oneShot = false;
        bool loop = false;
        float volume = 1;
    };

    void Start(Voice voice, const AudioPlayRequest& request) override;
    void Stop(Voice voice, bool ended) override;
    void SetPaused(Voice voice, bool paused) override;
    void SetVolume(Voice voice, float volume) override;
    void SetPitch(Voice, float) override {}

    // The history is the last kHistory records: a game without a sound device runs on this
    // backend for hours. The start counts and the voices playing are kept whole.
    static constexpr size_t kHistory = 4096;
    const std::deque<Record>& records() const { return records_; }
    std::vector<Record> RecordsOf(Kind kind) const;
    int CountStarts(const std::string& clip) const;
    void Clear() {
        records_.clear();
        starts_.clear();
    }
    // Voices started and not stopped or ended.
    int playing() const;
    float VolumeOf(Voice voice) const;

  private:
    void Add(Record record);

    std::deque<Record> records_;
    std::map<std::string, int> starts_;  // by clip
    // The voices playing: their start, with the volume last set.
    std::map<Voice, Record> playing_;
};

class AudioSystem : public Subsystem {
  public:
    AudioSystem();
    ~AudioSystem() override;
    int Order() const override { return -100; }
    void PreUpdate() override;  // time passes: voices advance and clips that reached their end stop

    AudioBackend& backend() { return *backend_; }
    // Stops every voice on the old backend first.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    // The recording backend when it is the one in use, else nullptr.
    NullAudioBackend* recorder() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

    double audioTime() const;
    float listenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float volume);
    bool listenerPaused() const { return listenerPaused_; }
    void SetListenerPaused(bool paused);

    // Used by AudioSource.
    AudioBackend::Voice Start(AudioSource& source, std::shared_ptr<AudioClip> clip, float volumeScale,
                              bool loop, bool oneShot, float position);
    void Stop(AudioBackend::Voice voice);
    void StopAll(const AudioSource& source);
    void SetPaused(const AudioSource& source, bool paused);
    bool IsPlaying(AudioBackend::Voice voice) const;
    float Position(AudioBackend::Voice voice) const;
    void SetPosition(AudioBackend::Voice voice, float seconds);
    int VoicesOf(const AudioSource& source) const;

  private:
    struct Voice {
        AudioBackend::Voice id;
        Ref<AudioSource> source;
        std::shared_ptr<AudioClip> clip;
        double position;
        float volumeScale;
        float volume;  // as last sent
        float pitch;
        bool loop;
        bool oneShot;
        bool paused = false;
    };
    float EffectiveVolume(const Voice& v) const;
    static AudioPlayRequest RequestOf(const Voice& v);
    void End(size_t index, bool ended);

    std::unique_ptr<AudioBackend> backend_;
    std::vector<Voice> voices_;
    AudioBackend::Voice nextVoice_ = 1;
    float listenerVolume_ = 1;
    bool listenerPaused_ = false;
};

class AudioSource : public Behaviour {
  public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;  // plays whenever the source becomes enabled on an active object
    int priority = 128;
    float spatialBlend = 0.0f;

    // Plays `clip` from the start (restarting it when it plays). A disabled source, or one on an
    // inactive object, plays nothing and logs a warning.
    void Play();
    // Stops the clip and the one-shots.
    void Stop();
    void Pause();
    void UnPause();
    // Plays `oneShot` once over whatever plays, at volume x volumeScale.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);

    // The source's own clip is playing (one-shots do not count).
    bool IsPlaying() const;
    // Seconds into the clip.
    float time() const;
    void setTime(float seconds);
    // Voices of this source still sounding, one-shots included.
    int voiceCount() const;

    template <class V>
    void Fields(V& v) {
        v("clip", clip);
        v("volume", volume);
        v("pitch", pitch);
        v("loop", loop);
        v("mute", mute);
        v("playOnAwake", playOnAwake);
        v("priority", priority);
        v("spatialBlend", spatialBlend);
    }

    void OnEnable() override;
    void OnDisable() override;

  private:
    friend class AudioSystem;
    // False, with a warning, for a source that is disabled or on an inactive object.
    bool MayPlay();
    AudioBackend::Voice main_ = 0;
};

// The ears of the scene. The listener's volume and pause apply to every sound.
class AudioListener : public Behaviour {
  public:
    static float volume();
    static void setVolume(float volume);
    static bool pause();
    static void setPause(bool paused);
};

}  // namespace engine
