/*
 * Cycles the car and its surroundings through the workshop bays found among the manager's
 * children. Start gathers the bays and makes the first one current without moving anything.
 * Pressing N, or calling the registered NextWorkshop, advances currentWorkshop and then places
 * panels, car, camera target and camera at the new bay. Each of those references may be empty and
 * is then passed over.
 */
#include "game/menus/workshop/workshop_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody.h"
#include "game/menus/workshop/scene_controller_customisation.h"

ENGINE_REGISTER_COMPONENT(Workshop) {
    type.Field<&Workshop::workshopID>("workshopID").Field<&Workshop::workshopName>("workshopName");
}
ENGINE_REGISTER_COMPONENT(WorkshopManager) {
    type.Field<&WorkshopManager::worldspaceUI>("worldspaceUI")
        .Field<&WorkshopManager::cameraTarget>("cameraTarget")
        .Field<&WorkshopManager::sceneController>("sceneController")
        .Field<&WorkshopManager::cameraMain>("cameraMain")
        .Method<&WorkshopManager::NextWorkshop>("NextWorkshop");
}

void WorkshopManager::Start() {
    workshops.clear();
    for (Workshop* w : gameObject().GetComponentsInChildren<Workshop>(true)) workshops.emplace_back(w);
    currentWorkshop = workshops.empty() ? nullptr : workshops.front().Get();
}

void WorkshopManager::Update() {
    if (!engine::Input::Current().GetKeyDown(engine::Key::N)) return;
    engine::Log::Info("Next Warehouse");
    NextWorkshop();
}

void WorkshopManager::NextWorkshop() {
    for (std::size_t i = 0; i < workshops.size(); ++i) {
        if (workshops[i].Get() != currentWorkshop.Get()) continue;
        // The modulo wraps the last bay to the first: with three bays, index 2 gives (2 + 1) % 3 =
        // 0. The break matters, as the next round would match the bay just chosen and step on
        // again.
        currentWorkshop = workshops[(i + 1) % workshops.size()].Get();
        break;
    }
    Workshop* current = currentWorkshop.Get();
    if (!current) return;
    const engine::Vec3 p = current->transform().position();
    // The panels take the bay's x and z but stay at height 0.
    if (engine::GameObject* ui = worldspaceUI.Get()) ui->transform().SetPosition({p.x, 0, p.z});
    if (SceneControllerCustomisation* controller = sceneController.Get())
        if (engine::GameObject* car = controller->LoadedCar.Get()) {
            // The car is a physics body: moved by its transform alone, the next step would put it back.
            if (auto* body = car->GetComponent<engine::Rigidbody>()) body->SetPositionAndRotation(p, car->transform().rotation());
            else car->transform().SetPosition(p);
        }
    if (engine::GameObject* target = cameraTarget.Get()) target->transform().SetPosition(p);
    // A bay at (10, 0, 20) puts the camera at (15, 2, 25).
    if (engine::GameObject* camera = cameraMain.Get()) camera->transform().SetPosition(p + engine::Vec3{5, 2, 5});
}
