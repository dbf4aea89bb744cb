#include "game/menus/loading_screen.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/scene_manager.h"
#include "engine/prefs/prefs.h"

ENGINE_REGISTER_COMPONENT(LoadingScreen) { type.Method<&LoadingScreen::Toggle>("Toggle"); }

ENGINE_REGISTER_COMPONENT(LoadScene) { type.Method<&LoadScene::LoadNewScene>("LoadNewScene"); }

void LoadingScreen::Toggle(bool val) { gameObject().SetActive(val); }

void LoadScene::LoadNewScene(std::string SceneName) {
    if (!engine::SceneManager::Exists(SceneName)) {
        engine::Log::Error("No scene \"" + SceneName + "\" to load; staying in \"" +
                           engine::SceneManager::GetActiveScene().name() + "\"");
        return;
    }
    // Leaving the main menu starts a fresh way: a door's stale "StreetCruise"
    // would send the next scene's back action to an arena.
    if (engine::SceneManager::GetActiveScene().name() == "MainMenuSimple")
        engine::Prefs::Current().SetString("NavigationType", "MainMenu");
    engine::SceneManager::LoadSceneAsync(SceneName);
}
