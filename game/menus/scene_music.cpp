/*
 * Starts the music of a scene when its component starts. SceneMusic plays a fixed clip, while
 * SceneMusicRandom draws one from its list and passes it to the same static PlaySceneMusic. That
 * function compares the wanted clip with the last registered track before it plays anything. The
 * random variant then writes the track name into the race panel, if the scene has one.
 */
#include "game/menus/scene_music.h"

#include "engine/audio/audio_system.h"
#include "engine/audio/sound_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/ui/text.h"

ENGINE_REGISTER_COMPONENT(SceneMusic) { type.Field<&SceneMusic::MusicClip>("MusicClip"); }
ENGINE_REGISTER_COMPONENT(SceneMusicRandom) {
    type.Field<&SceneMusicRandom::MusicClip>("MusicClip")
        .Field<&SceneMusicRandom::MusicClipNames>("MusicClipNames")
        .Field<&SceneMusicRandom::SelectedClip>("SelectedClip");
}

void SceneMusic::PlaySceneMusic(const std::string& clip) {
    engine::SoundManager& sound = engine::SoundManager::Get();
    const engine::MusicTrack* last = sound.LastRegisteredMusic();
    auto wanted = engine::AudioSystem::Get().clips().Find(clip);
    // Clips are compared by name, and each pointer is tested before use. An unknown key gives no
    // match, so it ends in the warning below and the current music is left alone.
    const bool carriesOn = last && last->source.clip && wanted && last->source.clip->name == wanted->name;
    if (!carriesOn) {
        if (wanted) sound.PlayMusic(wanted, 1, true, true, 1, 1);
        else engine::Log::Warning("No music clip \"" + clip + "\"");
    }
    // Set even when the track carries on, so a changed preference takes effect on entering the
    // scene.
    sound.globalMusicVolume = engine::Prefs::Current().GetFloat("MusicVolume", 0.5f);
}

void SceneMusic::Start() { PlaySceneMusic(MusicClip); }

void SceneMusicRandom::Start() {
    // Has to come before the draw, as an empty list offers no valid index.
    if (MusicClip.empty()) {
        engine::Log::Warning("SceneMusicRandom on \"" + gameObject().name + "\" has no clips");
        return;
    }
    // Every clip may be drawn, the last one too.
    const int index = engine::Random::Current().Range(0, static_cast<int>(MusicClip.size()));
    SelectedClip = MusicClip[static_cast<std::size_t>(index)];
    SceneMusic::PlaySceneMusic(SelectedClip);
    engine::GameObject* race = engine::GameObject::Find("RaceController");
    engine::Transform* child = race ? race->transform().Find("Canvas/TrackIntroPanel/MusicName/Text") : nullptr;
    engine::Text* text = child ? child->gameObject().GetComponent<engine::Text>() : nullptr;
    if (!text) return;
    // The name list may be shorter than the clip list: with five clips and three names, index 3
    // shows the clip key instead.
    text->text = index < static_cast<int>(MusicClipNames.size()) ? MusicClipNames[static_cast<std::size_t>(index)] : SelectedClip;
    text->resizeTextForBestFit = true;
    if (engine::Transform* parent = child->parent()) parent->gameObject().SetActive(true);
}
