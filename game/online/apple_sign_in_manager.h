#pragma once
// AppleSignInManager: Sign in with Apple against the stand-in provider the
// account server runs. The sign-in sheet is a native dialog; the credential's
// user and identity token come from the provider, which is also asked for a
// user's credential state. Callbacks run in Update, on the main thread.

#include <functional>
#include <string>

#include "services/account/account_client.h"

class SocialKeychain;

struct AppleIdCredential {
    std::string User;
    std::string IdentityToken;  // the token's bytes (UTF-8 text here)
    std::string FullName;       // empty when the provider gave none
};

enum class CredentialState { Authorized, Revoked, NotFound, Transferred };

class AppleSignInManager {
public:
    using SignInDone = std::function<void(const AppleIdCredential*, const std::string& error)>;
    using StateDone = std::function<void(CredentialState state, const std::string& error)>;

    AppleSignInManager(std::string serviceUrl, SocialKeychain& keychain);

    // Sign-in with the full-name option: `done` gets the credential, or none and the error.
    void LoginWithAppleId(SignInDone done);
    void GetCredentialState(const std::string& user, StateDone done);
    void Update() { client_.Poll(); }
    std::size_t pending() const { return client_.pending(); }

private:
    services::account::AccountClient client_;
    SocialKeychain& keychain_;
};
