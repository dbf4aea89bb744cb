#pragma once
// What every mode controller's pause, settings and crowd do alike, written
// once: the controllers stay separate types and call these.

#include <array>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

class CameraFollow;

namespace engine {
class AudioSource;
class Button;
class Dropdown;
class Slider;
}  // namespace engine

namespace event_menu {

inline engine::GameObject* ObjectOf(engine::GameObject* go) { return go; }
inline engine::GameObject* ObjectOf(engine::Component* c) { return c ? &c->gameObject() : nullptr; }

// Shows or hides the object of a panel or element; an empty handle is ignored.
template <class T>
void Show(const engine::Ref<T>& element, bool shown) {
    if (engine::GameObject* go = element ? ObjectOf(element.Get()) : nullptr) go->SetActive(shown);
}

template <class T>
bool Shown(const engine::Ref<T>& element) {
    const engine::GameObject* go = element ? ObjectOf(element.Get()) : nullptr;
    return go && go->activeSelf();
}

// Loads the settings controls from the stored "Volume", "MusicVolume" and
// "Quality" without notifying their handlers: showing the stored values is no
// change, and notifying would unmute a paused listener and apply the quality
// again. Any control may be null. Returns the stored quality level.
int LoadSettingsControls(engine::Slider* volume, engine::Slider* musicVolume, engine::Dropdown* quality);

// Pause as the modes other than the judged event do: time scale 0 and the
// audio listener held. ResumeTime undoes it.
void PauseTime();
void ResumeTime();

// Tints the low, medium and high quality buttons: the one of `quality` (0..2)
// white, the others grey; any other level tints none. Any button may be null.
void TintQualityButtons(const std::array<engine::Button*, 3>& buttons, int quality);

// Photo mode on the camera rig: opening twice keeps the entry the first open
// remembered in `remembered`, closing goes back to it. A null rig does nothing.
void OpenPhotoMode(CameraFollow* rig, int& remembered);
void ClosePhotoMode(CameraFollow* rig, int remembered);

// Store the setting and apply it at once.
void SetQuality(int level);
void SetVolume(float value);
void SetMusicVolume(float value);

// The crowd-mid loop swells while the total is just above 5000 up to 15000
// and again above 30000, and fades from just above 15000 to 30000; at 5000 or
// less it holds. The volume the loop moves toward, or none.
std::optional<float> CrowdMidTarget(float total);
// Moves `source`'s volume toward `target` by min(10 dt, 1) of the distance.
void MoveCrowdMid(engine::AudioSource* source, float target, float dt);

}  // namespace event_menu
