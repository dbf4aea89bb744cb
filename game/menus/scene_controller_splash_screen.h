#pragma once
// SceneControllerSplashScreen: the first scene's controller. The profile has
// loaded the save by the time it starts; a player who owns a car goes to the
// main menu after a second, one without cars to the first-run tutorial.

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class GameObject;
}

class SceneControllerSplashScreen final : public engine::Behaviour {
public:
    static constexpr const char* kMainMenuScene = "MainMenuSimple";
    static constexpr const char* kTutorialScene = "12 Tutorial";

    int obbfound = 1;  // nothing changes it; the sequences load only while it is 1
    engine::Ref<engine::GameObject> ObbDownloaderPanel;

    void Start() override;

    void ShowObbDownloader();
    void QuitGame();

private:
    engine::Routine PrepareMainMenu();
    engine::Routine PrepareTutorial();
    void LoadNext(const char* scene);
};
