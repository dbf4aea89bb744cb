#pragma once
// UiAnimator: the animation player of an interface object, reduced to what the
// game reads: named states, each with a tag, a length and the state it goes on to
// when its length has run (none: it stays). Play jumps to a state; the current
// state's tag tells the game when a popup has come back to rest. Advances on
// scaled time unless unscaledTime.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/behaviour.h"

namespace engine {

template <class T> class TypeRegistrar;

struct AnimatorStateInfo {
    std::string name;
    std::string tag;
    float length = 0;                   // seconds
    float normalizedTime = 0;           // time in the state / length; 0 for a zero length

    bool IsName(std::string_view n) const { return name == n; }
    bool IsTag(std::string_view t) const { return tag == t; }
};

class UiAnimator final : public Behaviour {
public:
    // States as parallel lists (one entry per state), as content writes them.
    std::vector<std::string> stateNames;
    std::vector<std::string> stateTags;
    std::vector<float> stateLengths;
    std::vector<std::string> stateNext;
    std::string defaultState;           // entered on enable; empty: the first state
    float speed = 1;
    bool unscaledTime = false;

    void OnEnable() override;
    void Update() override;

    // Appends a state (code-built animators).
    void AddState(std::string name, std::string tag, float length, std::string next = {});
    bool HasState(std::string_view name) const;
    // Jumps to the state at a normalised time; an unknown state logs a warning and changes nothing.
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0);
    // The state on `layer` (only layer 0 exists; others read as layer 0).
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // Advances by `seconds` (Update does it with the frame time).
    void Advance(float seconds);
    // Play(state) for handlers from content ("Play" with a string argument).
    void PlayState(std::string state);

    static void Describe(TypeRegistrar<UiAnimator>& type);

private:
    int Find(std::string_view name) const;
    int current_ = -1;
    float time_ = 0;
};

}  // namespace engine
