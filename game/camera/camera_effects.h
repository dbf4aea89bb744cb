#pragma once
// The player's image-effect settings ("EffectAO", "EffectBloom") applied to
// the effects a camera object carries, once when its camera component starts.

#include <string_view>

namespace engine {
class GameObject;
}

namespace camera {

// Event, free-roam and workshop cameras: a few scenes keep their authored
// ambient occlusion, and two scenes never bloom.
void ApplyEventImageEffects(engine::GameObject& cameraObject, std::string_view sceneName);
// Street-cruise camera: both effects follow the settings alone.
void ApplyStreetCruiseImageEffects(engine::GameObject& cameraObject);

}  // namespace camera
