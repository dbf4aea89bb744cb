#pragma once
// SceneMusic and SceneMusicRandom: start a scene's music through the sound
// manager, leaving a track that carries on from the previous scene playing.
// The random one also names the drawn track on the event intro panel.

#include <string>
#include <vector>

#include "engine/core/behaviour.h"

class SceneMusic final : public engine::Behaviour {
public:
    std::string MusicClip;  // clip key

    void Start() override;

    // Plays `clip` as the scene's music unless the latest track already plays it;
    // then sets the music volume from the preferences.
    static void PlaySceneMusic(const std::string& clip);
};

class SceneMusicRandom final : public engine::Behaviour {
public:
    std::vector<std::string> MusicClip;       // clip keys
    std::vector<std::string> MusicClipNames;  // parallel to MusicClip
    std::string SelectedClip;

    void Start() override;
};
