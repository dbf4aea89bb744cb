/*
 * Loads and shows ads and pays their rewards. An ad component picks its unit in Awake and asks for
 * a load; the network answers through callbacks that hold an engine::Ref and test it before use.
 * ShowAd plays the unit, and on the two rewarded buttons OnAdShowComplete pays out: one sets a
 * score multiplier, the other adds cash to the saved profile. rewardGiven, cleared at each ShowAd,
 * keeps one showing from paying twice. AdsInitializer starts the network, while StartSession
 * stands apart and hands a camera to the in-game ad service.
 */
#include "game/online/ads.h"

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/platform/platform.h"
#include "game/events/game_status.h"
#include "game/profile/my_game_data.h"
#include "services/ads/in_game_ads.h"
#include "services/analytics/analytics.h"

ENGINE_REGISTER_COMPONENT(AdsInitializer) {
    type.Field<&AdsInitializer::_androidGameId>("_androidGameId")
        .Field<&AdsInitializer::_iOSGameId>("_iOSGameId")
        .Field<&AdsInitializer::_testMode>("_testMode");
}
ENGINE_REGISTER_COMPONENT(BasicAd) {
    type.Field<&BasicAd::_androidAdUnitId>("_androidAdUnitId")
        .Field<&BasicAd::_iOsAdUnitId>("_iOsAdUnitId")
        .Method<&BasicAd::ShowAd>("ShowAd");
}
ENGINE_REGISTER_COMPONENT(RewardedAdsButtonDouble) {
    type.Field<&RewardedAdsButtonDouble::Multiplier>("Multiplier")
        .Field<&RewardedAdsButtonDouble::ScoreStatus>("ScoreStatus")
        .Field<&RewardedAdsButtonDouble::_showAdButton>("_showAdButton")
        .Field<&RewardedAdsButtonDouble::_androidAdUnitId>("_androidAdUnitId")
        .Field<&RewardedAdsButtonDouble::_iOSAdUnitId>("_iOSAdUnitId")
        .Method<&RewardedAdsButtonDouble::ShowAd>("ShowAd");
}
ENGINE_REGISTER_COMPONENT(RewardedAdsButton) {
    type.Field<&RewardedAdsButton::AdReward>("AdReward")
        .Field<&RewardedAdsButton::_showAdButton>("_showAdButton")
        .Field<&RewardedAdsButton::_androidAdUnitId>("_androidAdUnitId")
        .Field<&RewardedAdsButton::_iOSAdUnitId>("_iOSAdUnitId")
        .Method<&RewardedAdsButton::ShowAd>("ShowAd");
}
ENGINE_REGISTER_COMPONENT(StartSession) {
    type.Field<&StartSession::Camera>("Camera")
        .Field<&StartSession::_playerAge>("_playerAge")
        .Field<&StartSession::_playerGender>("_playerGender")
        .Field<&StartSession::_playerLanguage>("_playerLanguage")
        .Field<&StartSession::_playerId>("_playerId");
}

namespace {

// The game runs as its Android build does; the iOS identifiers are content only.
constexpr bool kIPhone = false;

void LogShowError(const std::string& unit, const std::string& error, const std::string& message) {
    engine::Log::Info("Error showing Ad Unit " + unit + ": " + error + " - " + message);
}

void LogLoadError(const std::string& unit, const std::string& error, const std::string& message) {
    engine::Log::Info("Error loading Ad Unit " + unit + ": " + error + " - " + message);
}

// Builds the load callbacks of the rewarded buttons; T must have OnAdLoaded(unit). A Ref is
// captured in place of a raw this because the answer may come after the component is gone, and the
// null test then drops it. A failed load is only logged, with no retry.
template <class T>
services::AdLoadCallbacks LoadCallbacks(T* self) {
    engine::Ref<T> ref(self);
    return {[ref](const std::string& unit) {
                if (T* c = ref.Get()) c->OnAdLoaded(unit);
            },
            [](const std::string& unit, const std::string& error, const std::string& message) {
                LogLoadError(unit, error, message);
            }};
}

// Fills the first and last of the four slots: a failure is logged, the end of the ad goes to
// OnAdShowComplete. The completion state is passed on unfiltered, so T has to judge it before
// paying.
template <class T>
services::AdShowCallbacks ShowCallbacks(T* self) {
    engine::Ref<T> ref(self);
    return {[](const std::string& unit, const std::string& error, const std::string& message) {
                LogShowError(unit, error, message);
            },
            {},
            {},
            [ref](const std::string& unit, services::AdShowCompletion state) {
                if (T* c = ref.Get()) c->OnAdShowComplete(unit, state);
            }};
}

void SetInteractable(const engine::Ref<engine::Button>& button, bool on) {
    if (engine::Button* b = button.Get()) b->interactable = on;
}

}  // namespace

// ---------------------------------------------------------------------------

void AdsInitializer::Awake() {
    _gameId = kIPhone ? _iOSGameId : _androidGameId;
    engine::Ref<AdsInitializer> self(this);
    services::AdNetwork().Initialize(
        _gameId, _testMode,
        {[self] {
             if (AdsInitializer* c = self.Get()) c->OnInitializationComplete();
         },
         [self](const std::string& error, const std::string& message) {
             if (AdsInitializer* c = self.Get()) c->OnInitializationFailed(error, message);
         }});
}

void AdsInitializer::OnInitializationComplete() {
    engine::Log::Info("Ads initialisation complete.");
    // Comes on top of the load a button asks for in its own Awake, which can run before the
    // network is up. Only RewardedAdsButton is reloaded here; the other ad components rely on
    // their Awake.
    for (RewardedAdsButton* button : engine::FindObjectsOfType<RewardedAdsButton>()) button->LoadAd();
}

void AdsInitializer::OnInitializationFailed(const std::string& error, const std::string& message) {
    engine::Log::Info("Ads initialisation failed: " + error + " - " + message);
}

// ---------------------------------------------------------------------------

void BasicAd::Awake() {
    _adUnitId = kIPhone ? _iOsAdUnitId : _androidAdUnitId;
    LoadAd();
}

void BasicAd::LoadAd() {
    engine::Log::Info("Loading Ad: " + _adUnitId);
    engine::Ref<BasicAd> self(this);
    services::AdNetwork().Load(_adUnitId, {[self](const std::string& unit) {
                                                if (BasicAd* c = self.Get()) c->OnAdLoaded(unit);
                                            },
                                            [self](const std::string& unit, const std::string& e, const std::string& m) {
                                                if (BasicAd* c = self.Get()) c->OnAdFailedToLoad(unit, e, m);
                                            }});
}

// Only the failure slot is filled, so the end of the ad calls nothing back here and no reward
// hangs on it.
void BasicAd::ShowAd() {
    engine::Log::Info("Showing Ad: " + _adUnitId);
    engine::Ref<BasicAd> self(this);
    services::AdNetwork().Show(_adUnitId, {[self](const std::string& unit, const std::string& e, const std::string& m) {
                                                if (BasicAd* c = self.Get()) c->OnAdShowFailure(unit, e, m);
                                            },
                                            {},
                                            {},
                                            {}});
}

// Any unit counts: the interstitial is the only unit this component loads.
void BasicAd::OnAdLoaded(const std::string&) { isReady = true; }

void BasicAd::OnAdFailedToLoad(const std::string& unit, const std::string& error, const std::string& message) {
    engine::Log::Info("Error loading Ad Unit: " + unit + " - " + error + " - " + message);
}

void BasicAd::OnAdShowFailure(const std::string& unit, const std::string& error, const std::string& message) {
    LogShowError(unit, error, message);
}

// ---------------------------------------------------------------------------

void RewardedAdsButtonDouble::Awake() {
    _adUnitId = _androidAdUnitId;
    engine::Ref<RewardedAdsButtonDouble> self(this);
    if (engine::Button* b = _showAdButton.Get()) b->onClick.AddListener([self] {
        if (auto* c = self.Get()) c->ShowAd();
    });
    SetInteractable(_showAdButton, false);
    LoadAd();
}

void RewardedAdsButtonDouble::OnDestroy() {
    // Clears the button's whole listener list, including any listener added elsewhere.
    if (engine::Button* b = _showAdButton.Get()) b->onClick.RemoveAllListeners();
}

void RewardedAdsButtonDouble::LoadAd() {
    engine::Log::Info("Loading Ad: " + _adUnitId);
    services::AdNetwork().Load(_adUnitId, LoadCallbacks(this));
}

void RewardedAdsButtonDouble::OnAdLoaded(const std::string& unit) {
    engine::Log::Info("Ad Loaded: " + unit);
    // isReady follows this component's own unit only; ShowAd clears it again, since a showing uses
    // up the loaded ad.
    if (unit == _adUnitId) isReady = true;
}

void RewardedAdsButtonDouble::ShowAd() {
    // The flags are reset before Show, so a completion called back from inside Show meets a fresh
    // rewardGiven; clearing it afterwards would allow a second payment.
    rewardGiven = false;
    SetInteractable(_showAdButton, false);
    isReady = false;
    services::AdNetwork().Show(_adUnitId, ShowCallbacks(this));
}

void RewardedAdsButtonDouble::OnAdShowComplete(const std::string& unit, services::AdShowCompletion state) {
    if (unit != _adUnitId || state != services::AdShowCompletion::Completed) return;
    // Without a GameStatus nothing is paid or counted, but the next ad is still loaded and the
    // object hidden.
    if (GameStatus* status = ScoreStatus.Get(); status && !rewardGiven) {
        // Assigned, not multiplied in: with Multiplier 2, a second ad leaves the factor at 2 and
        // does not make it 4.
        status->RewardMultiplier = Multiplier;
        rewardGiven = true;
        if (MyGameData* profile = MyGameData::control.Get()) {
            ++profile->ads_rw;
            if (profile->firebaseinit) services::Analytics().LogEvent("custom_adView_RV");
        }
    }
    LoadAd();
    // The object goes away after a completed ad, so the multiplier is not offered again until
    // something shows it.
    gameObject().SetActive(false);
}

// ---------------------------------------------------------------------------

void RewardedAdsButton::Awake() {
    _adUnitId = _androidAdUnitId;
    engine::Ref<RewardedAdsButton> self(this);
    if (engine::Button* b = _showAdButton.Get()) b->onClick.AddListener([self] {
        if (auto* c = self.Get()) c->ShowAd();
    });
    // Has to precede LoadAd: if the answer came from within Load, disabling afterwards would undo
    // the enabling done in OnAdLoaded.
    SetInteractable(_showAdButton, false);
    LoadAd();
}

void RewardedAdsButton::OnDestroy() {
    if (engine::Button* b = _showAdButton.Get()) b->onClick.RemoveAllListeners();
}

void RewardedAdsButton::LoadAd() {
    engine::Log::Info("Loading Ad: " + _adUnitId);
    services::AdNetwork().Load(_adUnitId, LoadCallbacks(this));
}

void RewardedAdsButton::OnAdLoaded(const std::string& unit) {
    engine::Log::Info("Ad Loaded: " + unit);
    // The button opens only on an answer for its own unit, and ShowAd closes it again.
    if (unit == _adUnitId) SetInteractable(_showAdButton, true);
}

void RewardedAdsButton::ShowAd() {
    rewardGiven = false;
    SetInteractable(_showAdButton, false);
    services::AdNetwork().Show(_adUnitId, ShowCallbacks(this));
}

void RewardedAdsButton::OnAdShowComplete(const std::string& unit, services::AdShowCompletion state) {
    if (unit != _adUnitId || state != services::AdShowCompletion::Completed) return;
    engine::Log::Info("Rewarded ad completed");
    if (!rewardGiven) {
        if (MyGameData* profile = MyGameData::control.Get()) {
            // Unsaved changes of the profile are dropped: the reward goes onto the saved state.
            profile->Load();
            // Cash and count change between Load and Save so that both are stored. If the saved
            // balance is 1000 and AdReward is 200, 1200 is written, whatever the balance in memory
            // was.
            profile->AddCash(AdReward);
            ++profile->ads_rw;
            profile->Save();
            // Set only after Save and only with a profile; without one the reward stays unpaid.
            rewardGiven = true;
            if (profile->firebaseinit) {
                services::Analytics().LogEvent("custom_adView_RV");
                services::Analytics().LogEvent("receive_hc", {{"source", "adview"}, {"amount", std::to_string(AdReward)}});
            }
        }
    }
    // Outside the guard, so the next ad is requested even when nothing was paid; its arrival
    // enables the button again.
    LoadAd();
}

// ---------------------------------------------------------------------------

void StartSession::Start() {
    // Quality level 0 goes without in-game ads: neither session nor camera is set up.
    if (engine::Platform::Current().quality().level() == 0) return;
    services::InGameAdService& service = services::InGameAdService::Current();
    // One session is shared: the component that finds none starts it with its player data, while
    // later ones only add their camera and their player fields go unused.
    if (service.sessionStarted())
        service.RegisterCamera(Camera);
    else
        service.StartSession({_playerAge, _playerGender, _playerLanguage, _playerId}, Camera);
}
