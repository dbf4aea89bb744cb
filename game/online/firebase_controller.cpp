/*
 * Puts an HTTP analytics client in place of the current one for as long as the live controller
 * exists. Awake picks that controller through the shared live_ reference, and Start gets the
 * service address from the account component, installs the client and queues the first properties
 * and configuration fetch. Update then sends batches and delivers answers, and OnDestroy puts the
 * former client back. If no address is found, analytics_ stays null and the later steps do nothing
 * with it.
 */
#include "game/online/firebase_controller.h"

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/time.h"
#include "engine/crypto/secure_random.h"
#include "engine/prefs/prefs.h"
#include "engine/text/date_time.h"
#include "game/online/playfab_facebook_auth.h"
#include "game/profile/my_game_data.h"
#include "services/account/analytics_client.h"
#include "services/analytics/analytics.h"

// These strings are the names the members are registered under, so renaming a C++ member need not
// change them.
ENGINE_REGISTER_COMPONENT(FirebaseController) {
    type.Field<&FirebaseController::isReady>("isReady")
        .Method<&FirebaseController::SubmitEvent>("SubmitEvent")
        .Method<&FirebaseController::SetUserProperties>("SetUserProperties")
        .Method<&FirebaseController::CheckRemoteConfigValues>("CheckRemoteConfigValues");
}

namespace {

constexpr const char* kInstanceKey = "AnalyticsInstanceID";

// The installation's name at the analytics service: random, kept in the
// preferences, and never the device's identifier.
std::string AppInstance() {
    engine::Prefs& prefs = engine::Prefs::Current();
    std::string id = prefs.GetString(kInstanceKey, "");
    // A missing id reads as empty and fails the length test, as does one of the wrong length;
    // either is replaced and stored, so later runs reuse the new one.
    if (id.size() != 32) {
        id = engine::crypto::SecureRandomText(32, "0123456789abcdef");
        prefs.SetString(kInstanceKey, id);
    }
    return id;
}

}  // namespace

FirebaseController::~FirebaseController() = default;

void FirebaseController::Awake() {
    FirebaseController* live = live_.Get();
    // Disabling the copy leaves live_ pointing at the first controller, which goes on owning the
    // client.
    if (live && live != this) {
        // The copy on a later scene's profile object goes with that object.
        SetEnabled(false);
        return;
    }
    // The controller is added anew on the profile's object, and this one returns without claiming
    // live_, so its own Start does nothing.
    if (MovedToLiveProfile(*this)) {
        MyGameData::control->gameObject().AddComponent<FirebaseController>();
        return;
    }
    live_ = this;
}

void FirebaseController::Start() {
    // Guards against a second client: a controller that did not claim live_ must not replace the
    // installed one.
    if (live_.Get() != this) return;
    PlayfabFacebookAuth* account = PlayfabFacebookAuth::Instance();
    const std::string url = account ? account->EnsureService() : std::string();
    if (url.empty()) {
        engine::Log::Error("Could not resolve all Firebase dependencies: Unavailable");
        return;
    }
    // The former client is saved before the replacement, both to be handed to the new client and
    // to be restored in OnDestroy.
    previous_ = &services::Analytics();
    analytics_ = std::make_unique<services::account::HttpAnalytics>(url, AppInstance(), previous_);
    services::SetAnalyticsClient(analytics_.get());
    app = true;
    // Must be set before SetUserProperties, which returns at once while isReady is false.
    // Likewise, SubmitEvent drops events until the profile's firebaseinit is set.
    isReady = true;
    engine::Log::Info("Firebase Ready");
    if (MyGameData* profile = MyGameData::control.Get()) profile->firebaseinit = true;
    SetUserProperties();
    StartCoroutine(RemoteConfigAfterStart());
}

void FirebaseController::Update() {
    if (!analytics_) return;
    // Some events come every frame (the tutorial's): they go out in batches,
    // once a second of real time or as soon as a batch is full.
    sinceFlush_ += engine::Time::unscaledDeltaTime();
    // With the limits of 1 second and 100 events, 30 queued events wait for the second to pass,
    // while 100 go out on the next Update.
    if (sinceFlush_ >= kFlushSeconds || analytics_->queued() >= kFlushBatch) {
        sinceFlush_ = 0;
        analytics_->Flush();
    }
    // Polled on each frame, not just after a flush, so answers don't wait for the next batch.
    analytics_->Poll();
}

void FirebaseController::OnDestroy() {
    if (live_.Get() != this || !analytics_) return;
    // Restores the former client only if ours is still installed, so a client set later by other
    // code is kept. The recorder is passed as null instead of by address.
    if (&services::Analytics() == analytics_.get())
        services::SetAnalyticsClient(previous_ == &services::AnalyticsRecorder() ? nullptr : previous_);
    // Destroyed after it has been uninstalled, so services::Analytics() is not left pointing at a
    // dead object.
    analytics_.reset();
}

void FirebaseController::SubmitEvent(std::string param) {
    const MyGameData* profile = MyGameData::control.Get();
    if (profile && profile->firebaseinit)
        services::Analytics().LogEvent("custom_burnout_started_Tarmacus", {{"levelName", std::move(param)}});
}

void FirebaseController::SetUserProperties() {
    if (!isReady) return;
    services::AnalyticsClient& analytics = services::Analytics();
    if (const MyGameData* profile = MyGameData::control.Get()) {
        // A profile with rep has its stored install date sent, unless that date is the unknown
        // marker or a default value, in which case no install time goes out. With zero rep the
        // current time stands for the install.
        if (profile->rep != 0) {
            const engine::DateTime install = profile->installdate;
            if (install != MyGameData::UnknownInstallDate() && install != engine::DateTime()) {
                const std::string seconds = std::to_string(std::int64_t(install.ToUniversalTime().ToUnixSeconds()));
                analytics.SetUserProperty("custom_install_ts_a", seconds);
                analytics.SetUserProperty("custom_install_ts_b", seconds);
            }
        } else {
            const engine::DateTime now = engine::DateTime::UtcNow();
            const std::string ms =
                std::to_string((now.Ticks() - engine::DateTime::UnixEpochTicks) / engine::DateTime::TicksPerMillisecond);
            analytics.SetUserProperty("custom_install_ts_a", ms);
            analytics.SetUserProperty("custom_install_ts_b", ms);
            analytics.SetUserProperty("is_preFB_user", "false");
        }
        // Sent in both cases above, as text, and read from the profile at the moment of the call.
        analytics.SetUserProperty("custom_prog_highest_level", std::to_string(profile->GetPlayerLevel()));
        analytics.SetUserProperty("custom_prog_highest_stars", std::to_string(profile->GetPlayerStars()));
        analytics.SetUserProperty("custom_total_burnouts", std::to_string(profile->eventscomplete));
        analytics.SetUserProperty("custom_total_INT_views", std::to_string(profile->ads_in));
        analytics.SetUserProperty("custom_total_RV_views", std::to_string(profile->ads_rw));
    }
    engine::Log::Info("User Properties Set");
}

engine::Routine FirebaseController::RemoteConfigAfterStart() {
    co_await engine::WaitForSecondsRealtime(0.5f);  // real time: a paused first scene still configures
    CheckRemoteConfigValues();
}

void FirebaseController::CheckRemoteConfigValues() {
    // Null before Start has succeeded and after OnDestroy, so a call by name at those times is
    // harmless.
    if (!analytics_) return;
    // A zero cache expiration: every check asks the service.
    analytics_->FetchRemoteConfig([](bool ok, const std::map<std::string, std::string>& values, const std::string& error) {
        if (!ok) {
            engine::Log::Debug("Remote configuration not fetched: " + error);
            return;
        }
        // Debug: the answer's frame depends on the network, and scripted runs print the same lines each time.
        engine::Log::Debug(std::to_string(values.size()) + " remote configuration values");
        engine::Log::Debug("Remote Data Loaded");
        auto it = values.find("currencySource_variants");
        // Without this key the profile keeps the multiplier it has.
        if (it == values.end()) return;
        if (MyGameData* profile = MyGameData::control.Get()) profile->SetReceiveMult(it->second);
    });
}
