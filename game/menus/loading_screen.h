#pragma once
// LoadingScreen: the loading overlay the header bar switches on before a
// scene change. LoadScene: a button component that loads the scene the
// button names.

#include <string>

#include "engine/core/behaviour.h"

class LoadingScreen final : public engine::Behaviour {
public:
    void Toggle(bool val);
};

class LoadScene final : public engine::Behaviour {
public:
    // Replaces the current scene asynchronously; writes no preferences. An
    // unknown name is logged and changes nothing.
    void LoadNewScene(std::string SceneName);
};
