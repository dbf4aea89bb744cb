/*
 * Picks the scene that follows the splash. Start looks at the profile once and starts one of two
 * coroutines, which differ only in the scene name they pass on after their wait. Both end in
 * LoadNext, the one place that checks whether loading may go ahead.
 */
#include "game/menus/scene_controller_splash_screen.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/platform/platform.h"
#include "game/profile/my_game_data.h"
#include "services/analytics/analytics.h"

ENGINE_REGISTER_COMPONENT(SceneControllerSplashScreen) {
    type.Field<&SceneControllerSplashScreen::obbfound>("obbfound")
        .Field<&SceneControllerSplashScreen::ObbDownloaderPanel>("ObbDownloaderPanel")
        .Method<&SceneControllerSplashScreen::ShowObbDownloader>("ShowObbDownloader")
        .Method<&SceneControllerSplashScreen::QuitGame>("QuitGame");
}

void SceneControllerSplashScreen::Start() {
    if (engine::GameObject* panel = ObbDownloaderPanel.Get()) panel->SetActive(false);
    const MyGameData* profile = MyGameData::control.Get();
    // A missing profile counts as owning no cars and leads to the tutorial.
    if (profile && !profile->OwnedCars.empty()) StartCoroutine(PrepareMainMenu());
    else StartCoroutine(PrepareTutorial());
    services::Analytics().LogEvent("game_start");
}

void SceneControllerSplashScreen::LoadNext(const char* scene) {
    // With any other value the coroutine simply ends here, and nothing tries again later.
    if (obbfound != 1) return;
    // Checking first turns a missing scene into a log line that names it, and the splash screen
    // stays up.
    if (!engine::SceneManager::Exists(scene)) {
        engine::Log::Error(std::string("The start-up scene cannot go on: no scene \"") + scene + "\"");
        return;
    }
    engine::SceneManager::LoadScene(scene);
}

engine::Routine SceneControllerSplashScreen::PrepareMainMenu() {
    co_await engine::WaitForSeconds(1.0f);
    LoadNext(kMainMenuScene);
}

engine::Routine SceneControllerSplashScreen::PrepareTutorial() {
    co_await engine::WaitForSeconds(1.0f);
    LoadNext(kTutorialScene);
}

void SceneControllerSplashScreen::ShowObbDownloader() {
    if (engine::GameObject* panel = ObbDownloaderPanel.Get()) panel->SetActive(true);
}

void SceneControllerSplashScreen::QuitGame() { engine::Platform::Current().application().Quit(); }
