#pragma once
// FirebaseController: starts the analytics service for the run, marks the
// profile ready for analytics, sets the user properties and applies the
// remote configuration's prize multiplier. It rides on the profile's object
// with the account singleton, whose service (named in online.json, else run
// in-process) also serves analytics; while it is ready every sender's events
// go there through services::Analytics().

#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "services/account/analytics_client.h"

class FirebaseController final : public engine::Behaviour {
public:
    bool app = false;      // the analytics application exists
    bool isReady = false;  // the dependency check succeeded

    ~FirebaseController() override;
    void Awake() override;
    void Start() override;
    void Update() override;  // sends what was logged and delivers the answers
    void OnDestroy() override;

    void SubmitEvent(std::string param);
    void SetUserProperties();
    void CheckRemoteConfigValues();

private:
    engine::Routine RemoteConfigAfterStart();

    static constexpr float kFlushSeconds = 1;
    static constexpr std::size_t kFlushBatch = 100;

    static inline engine::Ref<FirebaseController> live_;
    float sinceFlush_ = 0;  // real seconds since the last batch went out
    std::unique_ptr<services::account::HttpAnalytics> analytics_;
    services::AnalyticsClient* previous_ = nullptr;  // served before; keeps its copy of everything sent
};
