/*
 * Turns content keys into clips and works out what a mixer should hear. Components join when
 * enabled and leave when disabled; after LateUpdate the system steps listeners, sources, engine
 * players and music in that order. Voices() reads the resulting clocks and folds volume, distance
 * and Doppler shift into one list. Its entries point at playback state owned by the components and
 * the sound manager, so they must not be kept past the frame.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/engine_sound_player.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/ref_list.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// Keeps what follows the last slash: "cars/horn" becomes "horn", and a key without a slash is
// returned whole.
std::string NameOfKey(std::string_view key) {
    auto slash = key.find_last_of('/');
    return std::string(slash == std::string_view::npos ? key : key.substr(slash + 1));
}

// A placeholder holds its samples like a recording; longer than this is a content mistake.
constexpr double kMaxPlaceholderSeconds = 1200;

// Tries .ogg, then .wav, then the .clip placeholder, so a recording added beside a placeholder
// takes its place under the same key.
std::shared_ptr<AudioClip> LoadClip(std::string_view key) {
    auto resources = Engine::Current().contentDirectory() / "resources";
    for (const char* ext : {".ogg", ".wav"}) {
        auto path = resources / (std::string(key) + ext);
        std::error_code ec;
        // With the error_code overload a failed check counts as "not there" instead of throwing,
        // and the next form is tried.
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        auto clip = AudioClip::LoadFile(path.string());
        if (clip) clip->name = NameOfKey(key);
        // The first recording found settles the search: if it does not decode, the result is null
        // and neither the .wav nor the placeholder is tried.
        return clip;
    }
    auto text = Resources::LoadText(key, ".clip");
    std::string where = "content/resources/" + std::string(key) + ".clip";
    if (!text) {
        Log::Error("No audio clip \"" + std::string(key) + "\" (" + std::string(key) + ".ogg, .wav or .clip)");
        return nullptr;
    }
    // With exceptions off, malformed JSON gives a discarded value, which is not an object, so it
    // ends in the same error as a wrong field.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    float length = 0, tone = 0, level = 1;
    bool ok = j.is_object() && j.contains("length") && j["length"].is_number();
    if (ok) {
        for (const auto& [k, v] : j.items()) {
            // is_number comes first because get<double> throws on a string. One unknown field or
            // one value out of range rejects the whole clip, so a misspelt "tones" is reported and
            // not ignored.
            bool number = v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0;
            if (k == "length" && number && v.get<double>() <= kMaxPlaceholderSeconds) length = v.get<float>();
            else if (k == "tone" && number) tone = v.get<float>();
            else if (k == "level" && number && v.get<double>() <= 1) level = v.get<float>();
            else ok = false;
        }
    }
    if (!ok) {
        Log::Error(where + ": expected {\"length\": seconds (0 to " + std::to_string(int(kMaxPlaceholderSeconds)) +
                   "), \"tone\": hertz (optional), \"level\": 0 to 1 (optional)}");
        return nullptr;
    }
    return AudioClip::Synthesize(NameOfKey(key), length, tone, 22050, level);
}

}  // namespace

AudioSystem::AudioSystem() : clips_(&LoadClip) {}
AudioSystem::~AudioSystem() = default;

AudioSystem& AudioSystem::Get() { return Engine::Current().GetOrAddSubsystem<AudioSystem>(kSubsystemOrder); }

void AudioSystem::SetListenerVolume(float volume) {
    // std::clamp would pass NaN through, so non-finite values are caught first. Plus infinity
    // therefore gives silence, not full volume.
    listenerVolume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}

AudioListener* AudioSystem::activeListener() const {
    // Slot order decides when several listeners are enabled: the earliest one wins.
    for (const Ref<AudioListener>& r : listeners_.slots())
        if (AudioListener* l = r.Get(); l && l->isActiveAndEnabled()) return l;
    return nullptr;
}

float AudioSystem::Spatial(float spatialBlend, Vec3 position, float minDistance, float maxDistance) const {
    AudioListener* listener = activeListener();
    float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    // With no listener there is no distance to measure, so the sound stays at full volume, as a
    // flat one does.
    if (!listener || blend <= 0) return 1;
    // The floor of 0.01 keeps the division below away from zero, and raising hi to at least lo
    // keeps the clamp range valid.
    float lo = std::max(minDistance, 0.01f), hi = std::max(maxDistance, lo);
    float d = std::clamp(Vec3::Distance(listener->transform().position(), position), lo, hi);
    // With a minimum of 2 and a distance of 8, fall is 0.25; a blend of 0.5 then gives 0.5 + 0.125
    // = 0.625. Past maxDistance the value stays at lo / hi and does not drop to 0.
    float fall = lo / d;                                   // inverse-distance roll-off
    return 1 - blend + blend * fall;
}

float AudioSystem::Doppler(float level, Vec3 position, Vec3 velocity) const {
    AudioListener* listener = activeListener();
    if (!listener || level <= 0) return 1;
    Vec3 toSource = position - listener->transform().position();
    float distance = toSource.magnitude();
    // With the source almost on the listener there is no usable direction to divide out, so no
    // shift is applied.
    if (distance < 1e-4f) return 1;
    Vec3 dir = toSource / distance;
    // Speeds along the line, positive when closing; capped below the speed of sound.
    float listenerClosing = Vec3::Dot(listener->velocity(), dir) * level;
    // dir points from listener to source, so a source moving along it is going away; the minus
    // sign makes closing positive.
    float sourceClosing = -Vec3::Dot(velocity, dir) * level;
    // The cap is 308.7, so the divisor below stays at 34.3 or more and the ratio at 19 or less. A
    // source closing at 34.3 on a still listener gives 343 / 308.7, about 1.11.
    float cap = kSpeedOfSound * 0.9f;
    listenerClosing = std::clamp(listenerClosing, -cap, cap);
    sourceClosing = std::clamp(sourceClosing, -cap, cap);
    return (kSpeedOfSound + listenerClosing) / (kSpeedOfSound - sourceClosing);
}

float AudioSystem::EffectiveVolume(const AudioSource& s) const {
    if (s.mute || listenerPaused_ || !s.playback().audible()) return 0;
    float v = std::clamp(s.volume, 0.0f, 1.0f) * listenerVolume_;
    return v * Spatial(s.spatialBlend, s.transform().position(), s.minDistance, s.maxDistance);
}

float AudioSystem::EffectivePitch(const AudioSource& s) const {
    float blend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
    float shift = Doppler(s.dopplerLevel, s.transform().position(), s.velocity());
    // Only the placed share of the sound is shifted: a shift of 1.2 at a blend of 0.5 multiplies
    // the pitch by 1.1.
    return s.pitch * (1 - blend + blend * shift);
}

std::vector<AudioVoice> AudioSystem::Voices() const {
    std::vector<AudioVoice> out;
    for (const Ref<AudioSource>& r : sources_.slots()) {
        AudioSource* s = r.Get();
        // Volume is not tested, so a muted source stays in the list at volume 0.
        if (!s || !s->playback().audible()) continue;
        out.push_back({&s->playback(), EffectiveVolume(*s), EffectivePitch(*s), s->loop, s->spatialBlend,
                       s->transform().position()});
    }
    for (const Ref<EngineSoundPlayer>& r : engines_.slots()) {
        EngineSoundPlayer* e = r.Get();
        if (!e) continue;
        EngineSoundMix mix = e->Mix();
        Vec3 pos = e->transform().position();
        float spatial = Spatial(e->spatialBlend, pos, e->minDistance, e->maxDistance);
        float blend = std::clamp(e->spatialBlend, 0.0f, 1.0f);
        float shift = 1 - blend + blend * Doppler(e->dopplerAmount, pos, e->velocity());
        for (int i = 0; i < kEngineLayerCount; ++i) {
            const AudioPlayback& p = e->layer(i);
            if (!p.audible()) continue;
            // A listener pause leaves each layer's own paused flag alone, so the layer still
            // counts as audible and has to be silenced here.
            float v = listenerPaused_ ? 0 : e->LayerVolume(i) * listenerVolume_ * spatial;
            out.push_back(
                {&p, v, mix.pitch[static_cast<std::size_t>(i)] * shift, true, e->spatialBlend, pos, VoiceKind::Engine});
        }
    }
    for (const auto& [id, track] : soundManager_.music()) {
        if (!track.source.audible()) continue;
        float v = listenerPaused_ ? 0 : soundManager_.EffectiveVolume(track) * listenerVolume_;
        out.push_back({&track.source, v, 1, track.loop, 0, {}, VoiceKind::Music});
    }
    return out;
}

void AudioSystem::Join(AudioSource& s) { sources_.Add(s); }
void AudioSystem::Leave(AudioSource& s) { sources_.Remove(s); }
void AudioSystem::Join(AudioListener& l) { listeners_.Add(l); }
void AudioSystem::Leave(AudioListener& l) { listeners_.Remove(l); }
void AudioSystem::Join(EngineSoundPlayer& e) { engines_.Add(e); }
void AudioSystem::Leave(EngineSoundPlayer& e) { engines_.Remove(e); }

void AudioSystem::AfterLateUpdate() {
    // Unscaled time keeps sounds running while the game's clock is slowed or stopped.
    float dt = Time::unscaledDeltaTime();
    for (const Ref<AudioListener>& r : listeners_.slots())
        if (AudioListener* l = r.Get()) l->Track(dt);
    for (const Ref<AudioSource>& r : sources_.slots())
        if (AudioSource* s = r.Get()) s->Advance(dt, listenerPaused_);
    for (const Ref<EngineSoundPlayer>& r : engines_.slots())
        if (EngineSoundPlayer* e = r.Get()) e->Advance(dt, listenerPaused_);
    soundManager_.Update(dt, listenerPaused_);
}

void AudioSystem::OnSceneLoaded(const Scene&) { soundManager_.OnSceneLoaded(); }

// The object arrives as a plain Object, so all three lists are asked to drop it.
void AudioSystem::OnObjectDestroyed(Object& object) {
    // One look-up per list, whatever their length: tearing down a scene is linear.
    sources_.Remove(object);
    listeners_.Remove(object);
    engines_.Remove(object);
}

}  // namespace engine
