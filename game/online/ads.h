#pragma once
// The advertising network's components: the initialiser, the interstitial
// between events, the rewarded video that multiplies an event's reward, the
// rewarded video that pays fixed cash, and the in-game advertising session.
// Every callback of the network arrives on the main thread and reaches a
// component only while it exists.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "services/ads/ad_network.h"

class GameStatus;

class AdsInitializer final : public engine::Behaviour {
public:
    std::string _androidGameId;
    std::string _iOSGameId;
    bool _testMode = true;
    std::string _gameId;

    void Awake() override;
    void OnInitializationComplete();
    void OnInitializationFailed(const std::string& error, const std::string& message);
};

class BasicAd final : public engine::Behaviour {
public:
    std::string _androidAdUnitId = "video";
    std::string _iOsAdUnitId = "video";
    std::string _adUnitId;
    bool isReady = false;

    void Awake() override;
    void LoadAd();
    void ShowAd();

    void OnAdLoaded(const std::string& unit);
    void OnAdFailedToLoad(const std::string& unit, const std::string& error, const std::string& message);
    void OnAdShowFailure(const std::string& unit, const std::string& error, const std::string& message);
};

class RewardedAdsButtonDouble final : public engine::Behaviour {
public:
    int Multiplier = 2;
    engine::Ref<GameStatus> ScoreStatus;
    bool isReady = false;
    engine::Ref<engine::Button> _showAdButton;
    std::string _androidAdUnitId = "rewardedVideo";
    std::string _iOSAdUnitId = "rewardedVideo";
    std::string _adUnitId;
    bool rewardGiven = false;

    void Awake() override;
    void OnDestroy() override;
    void LoadAd();
    void ShowAd();

    void OnAdLoaded(const std::string& unit);
    void OnAdShowComplete(const std::string& unit, services::AdShowCompletion state);
};

class RewardedAdsButton final : public engine::Behaviour {
public:
    int AdReward = 0;  // cash
    engine::Ref<engine::Button> _showAdButton;
    std::string _androidAdUnitId = "rewardedVideo";
    std::string _iOSAdUnitId = "rewardedVideo";
    std::string _adUnitId;
    bool rewardGiven = false;

    void Awake() override;
    void OnDestroy() override;
    void LoadAd();
    void ShowAd();

    void OnAdLoaded(const std::string& unit);
    void OnAdShowComplete(const std::string& unit, services::AdShowCompletion state);
};

// The in-game advertising service's session: started once per run with the
// player's description and the scene camera; later scenes register their camera.
class StartSession final : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> Camera;
    int _playerAge = -1;
    std::string _playerGender;    // not given
    std::string _playerLanguage;  // not given
    std::string _playerId;

    void Start() override;
};
