/*
 * Steps through named states on a clock. The states live in parallel lists matched by index;
 * current_ is an index into stateNames, or -1 for no state, and time_ is the seconds spent in that
 * state. Update feeds Advance, which follows successors as lengths run out, while Play jumps
 * directly. The other lists may be shorter than stateNames, so reads from them check the index and
 * fall back to zero or empty.
 */
#include "engine/ui/ui_animator.h"

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(UiAnimator) { UiAnimator::Describe(type); }

void UiAnimator::Describe(TypeRegistrar<UiAnimator>& type) {
    type.Field<&UiAnimator::stateNames>("stateNames")
        .Field<&UiAnimator::stateTags>("stateTags")
        .Field<&UiAnimator::stateLengths>("stateLengths")
        .Field<&UiAnimator::stateNext>("stateNext")
        .Field<&UiAnimator::defaultState>("defaultState")
        .Field<&UiAnimator::speed>("speed")
        .Field<&UiAnimator::unscaledTime>("unscaledTime")
        .Method<&UiAnimator::PlayState>("Play");
}

// Without a default name the first state is taken, or -1 if there are none.
void UiAnimator::OnEnable() {
    // As on the platform, an animator that is switched on starts from its default state.
    current_ = defaultState.empty() ? (stateNames.empty() ? -1 : 0) : Find(defaultState);
    if (current_ < 0 && !defaultState.empty())
        Log::Warning("UiAnimator '" + name() + "': default state '" + defaultState + "' does not exist");
    time_ = 0;
}

// Advance ignores steps of zero or less, so a speed of 0 or below holds the animator still.
void UiAnimator::Update() { Advance((unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()) * speed); }

void UiAnimator::AddState(std::string stateName, std::string tag, float length, std::string next) {
    stateNames.push_back(std::move(stateName));
    // Evens out the list before appending, so the new entry gets the same index as its name: with
    // two names and no tags before, one call pads to two tags and puts the third at index 2.
    stateTags.resize(stateNames.size() - 1);
    stateTags.push_back(std::move(tag));
    stateLengths.resize(stateNames.size() - 1, 0.0f);
    stateLengths.push_back(length);
    stateNext.resize(stateNames.size() - 1);
    stateNext.push_back(std::move(next));
    // An animator enabled before it had a state to start in gets its start here.
    if (current_ < 0 && isActiveAndEnabled()) OnEnable();
}

int UiAnimator::Find(std::string_view stateName) const {
    for (std::size_t i = 0; i < stateNames.size(); ++i)
        if (stateNames[i] == stateName) return static_cast<int>(i);
    return -1;
}

bool UiAnimator::HasState(std::string_view stateName) const { return Find(stateName) >= 0; }

void UiAnimator::Play(std::string_view state, int layer, float normalizedTime) {
    (void)layer;
    const int index = Find(state);
    // An unknown name leaves the current state running.
    if (index < 0) {
        Log::Warning("UiAnimator '" + name() + "': state '" + std::string(state) + "' could not be found");
        return;
    }
    current_ = index;
    const float length = index < static_cast<int>(stateLengths.size()) ? stateLengths[static_cast<std::size_t>(index)] : 0;
    // A normalizedTime of 0.5 in a state of 2 seconds starts 1 second in.
    time_ = normalizedTime * length;
}

void UiAnimator::PlayState(std::string state) { Play(state); }

void UiAnimator::Advance(float seconds) {
    if (current_ < 0 || seconds <= 0) return;
    time_ += seconds;
    // Follow exit transitions whose time has come; a bounded number per step, so a
    // cycle of zero-length states cannot hang the frame.
    for (std::size_t hops = 0; hops <= stateNames.size(); ++hops) {
        const auto i = static_cast<std::size_t>(current_);
        const float length = i < stateLengths.size() ? stateLengths[i] : 0;
        const std::string next = i < stateNext.size() ? stateNext[i] : std::string();
        // A state without a successor stays current while time_ keeps growing.
        if (next.empty() || time_ < length) return;
        const int target = Find(next);
        // The state stays current here too, so the warning comes again on each later step.
        if (target < 0) {
            Log::Warning("UiAnimator '" + name() + "': state '" + stateNames[i] + "' goes on to unknown state '" +
                         next + "'");
            return;
        }
        // The surplus carries over: at 1.25 seconds in a state of length 1, the next one starts at
        // 0.25, and may itself be passed in the same step.
        time_ -= length;
        current_ = target;
    }
}

AnimatorStateInfo UiAnimator::GetCurrentAnimatorStateInfo(int layer) const {
    (void)layer;
    AnimatorStateInfo info;
    if (current_ < 0) return info;
    const auto i = static_cast<std::size_t>(current_);
    info.name = stateNames[i];
    info.tag = i < stateTags.size() ? stateTags[i] : std::string();
    info.length = i < stateLengths.size() ? stateLengths[i] : 0;
    // Goes above 1 once the length has passed: 3 seconds in a state of 2 give 1.5. A zero length
    // reports 0 and avoids the division.
    info.normalizedTime = info.length > 0 ? time_ / info.length : 0;
    return info;
}

}  // namespace engine
