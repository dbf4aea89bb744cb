#pragma once
// Workshop bays and the debug switcher that moves the car, the camera target,
// the camera and the world-space panels from one bay to the next (key N).

#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

namespace engine {
class GameObject;
}

class SceneControllerCustomisation;

class Workshop final : public engine::Behaviour {
public:
    int workshopID = 0;
    std::string workshopName;
};

class WorkshopManager final : public engine::Behaviour {
public:
    std::vector<engine::Ref<Workshop>> workshops;
    engine::Ref<Workshop> currentWorkshop;
    engine::Ref<engine::GameObject> worldspaceUI;
    engine::Ref<engine::GameObject> cameraTarget;
    engine::Ref<SceneControllerCustomisation> sceneController;
    engine::Ref<engine::GameObject> cameraMain;

    void Start() override;
    void Update() override;

    void NextWorkshop();
};
