#pragma once
// DragController: the timer of a drag strip. The strip's start and end zones
// (DragTrigger) report the local car to it; it keeps the last run only: the
// start, the finish, the elapsed time and the speed at the finish, on the
// scaled game clock, so time spent paused does not count.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"

struct TimeRecord {
    int viewID = 0;
    float startTime = 0, endTime = 0, elapsedTime = 0, mph = 0;

    // Records of one car are equal: the same view, whatever the times.
    bool Equals(const std::optional<TimeRecord>& other) const { return other && other->viewID == viewID; }
};

class DragController final : public engine::Behaviour {
public:
    std::vector<TimeRecord> timesList;         // kept for a results board; nothing fills it
    std::vector<TimeRecord> recentTimesList;
    float startTime = 0;                       // seconds of scaled game time since the game started
    float endTime = 0;
    float elapsedTime = 0;
    float mph = 0;                             // the car's speed value at the finish, unconverted

    void StartTimer(int inviewID);
    void EndTimer(float speed, int inviewID);
};

// DragTrigger: a start or end zone of a drag strip ("Start" or "End").
class DragTrigger final : public engine::Behaviour {
public:
    std::string type;
    engine::Ref<DragController> dragController;

    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
