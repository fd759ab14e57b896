/*
 * Plays clips for sources by keeping a list of voices and passing each change to a replaceable
 * backend. A source asks the system for a voice and keeps only the id of its main one, where 0
 * means none; one-shots get voices whose ids the source does not keep. The system advances
 * positions itself in PreUpdate, so clips end or loop on its own clock rather than on a report
 * from the backend. The default backend makes no sound and records what it is told. Listener
 * volume and pause live in the system and apply to the voices of all sources.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/data/registry.h"

namespace engine {

// ---- null backend ------------------------------------------------------------------------------

namespace {
double Now() {
    return Time::unscaledTime();
}
}  // namespace

// Keeps the newest kHistory records and drops the oldest first; the start counts and the playing
// voices are held apart, so trimming does not affect them.
void NullAudioBackend::Add(Record record) {
    records_.push_back(std::move(record));
    while (records_.size() > kHistory) records_.pop_front();
}

// The count and the playing entry are taken from the record before it is moved into the history.
void NullAudioBackend::Start(Voice voice, const AudioPlayRequest& r) {
    Record start{Kind::Start, voice,   r.clip ? r.clip->name : "", r.source, Now(), r.oneShot,
                 r.loop,      r.volume};
    ++starts_[start.clip];
    playing_[voice] = start;
    Add(std::move(start));
}

// A voice that is not playing still leaves a record, with an empty clip and source.
void NullAudioBackend::Stop(Voice voice, bool ended) {
    Record stop{ended ? Kind::End : Kind::Stop, voice, "", "", Now(), false, false, 0};
    if (auto it = playing_.find(voice); it != playing_.end()) {
        stop.clip = it->second.clip;
        stop.source = it->second.source;
        stop.oneShot = it->second.oneShot;
        stop.loop = it->second.loop;
        playing_.erase(it);
    }
    Add(std::move(stop));
}

void NullAudioBackend::SetPaused(Voice voice, bool paused) {
    Add({paused ? Kind::Pause : Kind::Resume, voice, "", "", Now(), false, false, 0});
}

// Changes only the live entry: the Start record keeps the volume the voice began with.
void NullAudioBackend::SetVolume(Voice voice, float volume) {
    if (auto it = playing_.find(voice); it != playing_.end()) it->second.volume = volume;
}

float NullAudioBackend::VolumeOf(Voice voice) const {
    auto it = playing_.find(voice);
    return it == playing_.end() ? 0 : it->second.volume;
}

std::vector<NullAudioBackend::Record> NullAudioBackend::RecordsOf(Kind kind) const {
    std::vector<Record> out;
    for (const auto& r : records_)
        if (r.kind == kind) out.push_back(r);
    return out;
}

int NullAudioBackend::CountStarts(const std::string& clip) const {
    auto it = starts_.find(clip);
    return it == starts_.end() ? 0 : it->second;
}

int NullAudioBackend::playing() const {
    return int(playing_.size());
}

// ---- the system --------------------------------------------------------------------------------

AudioSystem::AudioSystem() : backend_(std::make_unique<NullAudioBackend>()) {}

AudioSystem::~AudioSystem() {
    for (const auto& v : voices_) backend_->Stop(v.id, false);
}

// The null check comes first, so a throw leaves the current backend running. Voices are stopped on
// the old backend and started on the new one under the same ids and at their current positions, so
// the ids held by sources stay valid.
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    if (!backend) throw std::invalid_argument("AudioSystem::SetBackend: no backend");
    for (const auto& v : voices_) backend_->Stop(v.id, false);
    backend_ = std::move(backend);
    for (const auto& v : voices_) backend_->Start(v.id, RequestOf(v));
}

AudioPlayRequest AudioSystem::RequestOf(const Voice& v) {
    return {
        v.clip,           v.source ? v.source->gameObject().name : "", v.volume, v.pitch, v.loop, v.oneShot,
        float(v.position)};
}

double AudioSystem::audioTime() const {
    return Now();
}

// Source volume, the voice's own scale and listener volume multiply: 0.5 * 0.8 * 0.5 gives 0.2.
// Negative products become 0, but nothing caps the result at 1. A muted voice is silent yet keeps
// advancing.
float AudioSystem::EffectiveVolume(const Voice& v) const {
    const AudioSource* s = v.source.get();
    if (!s || s->mute) return 0;
    return std::max(0.0f, s->volume * v.volumeScale * listenerVolume_);
}

AudioBackend::Voice AudioSystem::Start(AudioSource& source, std::shared_ptr<AudioClip> clip,
                                       float volumeScale, bool loop, bool oneShot, float position) {
    Voice v{nextVoice_++,    Ref<AudioSource>(source),
            std::move(clip), std::max(0.0f, position),
            volumeScale,     0,
            source.pitch,    loop,
            oneShot};
    v.volume = EffectiveVolume(v);
    backend_->Start(v.id, RequestOf(v));
    // A voice started while the listener is paused is held at once, with its own paused flag left
    // clear so that SetListenerPaused(false) releases it.
    if (listenerPaused_) backend_->SetPaused(v.id, true);
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

// Copies the voice because the erase destroys the element. Later voices shift down by one, so
// callers must walk backwards or stop looping. main_ is cleared only if it still names this voice;
// ending a one-shot leaves it alone.
void AudioSystem::End(size_t index, bool ended) {
    const Voice v = voices_[index];
    voices_.erase(voices_.begin() + std::ptrdiff_t(index));
    if (AudioSource* s = v.source.get(); s && s->main_ == v.id) s->main_ = 0;
    backend_->Stop(v.id, ended);
}

void AudioSystem::Stop(AudioBackend::Voice voice) {
    for (size_t i = 0; i < voices_.size(); ++i)
        if (voices_[i].id == voice) return End(i, false);
}

void AudioSystem::StopAll(const AudioSource& source) {
    for (size_t i = voices_.size(); i-- > 0;)
        if (voices_[i].source.get() == &source) End(i, false);
}

// The flag changes even while the listener is paused, but the backend is not told then. A voice
// paused in that time stays silent when the listener resumes, and one unpaused in that time starts
// again with it.
void AudioSystem::SetPaused(const AudioSource& source, bool paused) {
    for (auto& v : voices_)
        if (v.source.get() == &source && v.paused != paused) {
            v.paused = paused;
            if (!listenerPaused_) backend_->SetPaused(v.id, paused);
        }
}

bool AudioSystem::IsPlaying(AudioBackend::Voice voice) const {
    for (const auto& v : voices_)
        if (v.id == voice) return !v.paused;
    return false;
}

float AudioSystem::Position(AudioBackend::Voice voice) const {
    for (const auto& v : voices_)
        if (v.id == voice) return float(v.position);
    return 0;
}

void AudioSystem::SetPosition(AudioBackend::Voice voice, float seconds) {
    for (auto& v : voices_)
        if (v.id == voice)
            v.position = std::clamp(double(seconds), 0.0, double(v.clip ? v.clip->length() : 0));
}

int AudioSystem::VoicesOf(const AudioSource& source) const {
    return int(std::count_if(voices_.begin(), voices_.end(),
                             [&](const Voice& v) { return v.source.get() == &source; }));
}

// Stores the new volume in each voice as well, so the next PreUpdate sees no difference and does
// not send it again.
void AudioSystem::SetListenerVolume(float volume) {
    listenerVolume_ = Clamp01(volume);
    for (auto& v : voices_) {
        v.volume = EffectiveVolume(v);
        backend_->SetVolume(v.id, v.volume);
    }
}

// Voices paused through their source are skipped both ways: they are already silent, and resuming
// the listener must not wake them.
void AudioSystem::SetListenerPaused(bool paused) {
    if (paused == listenerPaused_) return;
    listenerPaused_ = paused;
    for (const auto& v : voices_)
        if (!v.paused) backend_->SetPaused(v.id, paused);
}

// Runs on unscaled time, so time scale does not slow the clips. Goes from last to first because
// End erases from the list, and `v` must not be used after that call.
void AudioSystem::PreUpdate() {
    const double dt = Time::unscaledDeltaTime();
    for (size_t i = voices_.size(); i-- > 0;) {
        Voice& v = voices_[i];
        // The source has been destroyed, so its voice is cut off and reported as stopped rather
        // than ended.
        if (!v.source) {
            End(i, false);
            continue;
        }
        // Volume, mute and pitch are compared each step, so changes to the source's fields reach
        // voices already playing, paused ones included. Loop is not among them: a voice keeps the
        // value it started with.
        const float volume = EffectiveVolume(v);
        if (volume != v.volume) {
            v.volume = volume;
            backend_->SetVolume(v.id, volume);
        }
        if (v.source->pitch != v.pitch) {
            v.pitch = v.source->pitch;
            backend_->SetPitch(v.id, v.pitch);
        }
        if (v.paused || listenerPaused_) continue;
        const double length = v.clip ? v.clip->length() : 0;
        // Pitch sets the speed: at pitch 2 a 3 second clip lasts 1.5 seconds. The absolute value
        // makes a negative pitch count forward too.
        v.position += dt * std::abs(v.pitch);
        // A microsecond of slack: frame times summed in floats should not cost a clip a frame.
        if (v.position < length - 1e-6) continue;
        // Wrapping keeps the overshoot: with a length of 2.0, position 2.05 becomes 0.05. A
        // missing or zero-length clip cannot wrap, so it ends here even when looping.
        if (v.loop && length > 0)
            v.position = std::fmod(v.position, length);
        else
            End(i, true);
    }
}

// ---- sources -----------------------------------------------------------------------------------

namespace {
AudioSystem& Audio() {
    return World::Current().Get<AudioSystem>();
}
// The system when one exists: reading or stopping should not create it.
AudioSystem* ExistingAudio() {
    World* w = World::TryCurrent();
    return w ? w->Find<AudioSystem>() : nullptr;
}
}  // namespace

bool AudioSource::MayPlay() {
    if (IsActiveAndEnabled()) return true;
    Log::Warning("Can not play a disabled audio source", this);
    return false;
}

// Runs on every enable, so a source switched off and on again plays from the beginning.
void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

// Replaces only the main voice, leaving one-shots running. The old voice is stopped before the
// clip is checked, so Play without a clip silences the source.
void AudioSource::Play() {
    if (!MayPlay()) return;
    AudioSystem& audio = Audio();
    if (main_) audio.Stop(main_);
    main_ = 0;
    if (!clip) return;
    main_ = audio.Start(*this, clip, 1.0f, loop, false, 0.0f);
}

// Ends one-shots as well as the main voice.
void AudioSource::Stop() {
    if (auto* system = ExistingAudio()) system->StopAll(*this);
    main_ = 0;
}

void AudioSource::Pause() {
    if (auto* system = ExistingAudio()) system->SetPaused(*this, true);
}

void AudioSource::UnPause() {
    if (auto* system = ExistingAudio()) system->SetPaused(*this, false);
}

// The id is dropped, so one-shots overlap freely and can be stopped or paused only together with
// the whole source.
void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!MayPlay() || !oneShot) return;
    Audio().Start(*this, std::move(oneShot), volumeScale, false, true, 0.0f);
}

// Looks at the main voice alone: false while it is paused, and false when only one-shots are
// sounding.
bool AudioSource::IsPlaying() const {
    auto* system = ExistingAudio();
    return main_ && system && system->IsPlaying(main_);
}

float AudioSource::time() const {
    auto* system = ExistingAudio();
    return main_ && system ? system->Position(main_) : 0.0f;
}

void AudioSource::setTime(float seconds) {
    if (!main_) return;
    Audio().SetPosition(main_, seconds);
}

// Counts one-shots and paused voices too.
int AudioSource::voiceCount() const {
    auto* system = ExistingAudio();
    return system ? system->VoicesOf(*this) : 0;
}

float AudioListener::volume() {
    return Audio().listenerVolume();
}
void AudioListener::setVolume(float v) {
    Audio().SetListenerVolume(v);
}
bool AudioListener::pause() {
    return Audio().listenerPaused();
}
void AudioListener::setPause(bool paused) {
    Audio().SetListenerPaused(paused);
}

}  // namespace engine

ENGINE_REGISTER(engine::AudioSource) {
    type.Op("Play", &engine::AudioSource::Play);
    type.Op("Stop", &engine::AudioSource::Stop);
    type.Op("Pause", &engine::AudioSource::Pause);
    type.Op("UnPause", &engine::AudioSource::UnPause);
}
ENGINE_REGISTER(engine::AudioListener) {}
