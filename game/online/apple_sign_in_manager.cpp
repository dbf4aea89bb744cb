/*
 * Asks the player in a dialog, then sends the sign-in through the account client and turns the
 * answer into a credential. Credential-state queries use the same client without a dialog. Answers
 * come out when Update polls that client, so this object must outlive an open dialog and keep
 * being updated while requests are pending.
 */
#include "game/online/apple_sign_in_manager.h"

#include "engine/platform/platform.h"
#include "engine/prefs/prefs.h"
#include "game/online/social_keychain.h"

using services::account::AccountResult;

AppleSignInManager::AppleSignInManager(std::string serviceUrl, SocialKeychain& keychain)
    : client_(std::move(serviceUrl)), keychain_(keychain) {}

void AppleSignInManager::LoginWithAppleId(SignInDone done) {
    engine::Platform::Current().dialogs().Show(
        {"Sign in with Apple",
         "Sign in to Tarmacus with your Apple ID? Tarmacus will see your name.",
         {{"Continue",
           [this, done] {
               std::string name = engine::Prefs::Current().GetString("PlayerName", "");
               // The default name counts as no name, so the provider receives an empty FullName.
               if (name == "Default_Player_Name_9948437") name.clear();
               client_.Call("/Provider/Apple/SignIn", {{"Login", keychain_.Login("apple")}, {"FullName", name}},
                            [done](const AccountResult& r) {
                                if (!r.ok) {
                                    if (done) done(nullptr, r.ErrorReport());
                                    return;
                                }
                                // The credential is a local, so the pointer given to `done` is
                                // valid only during that call; a caller copies what it wants to
                                // keep.
                                AppleIdCredential c{r.data.value("User", std::string()),
                                                    r.data.value("IdentityToken", std::string()),
                                                    r.data.value("FullName", std::string())};
                                if (done) done(&c, "");
                            });
           }},
          {"Cancel", [done] {
               if (done) done(nullptr, "The user canceled the authorization attempt");
           }}}});
}

void AppleSignInManager::GetCredentialState(const std::string& user, StateDone done) {
    client_.Call("/Provider/Apple/CredentialState", {{"User", user}}, [done](const AccountResult& r) {
        if (!done) return;
        if (!r.ok) {
            // A failed request also reports NotFound, so callers look at the error text before
            // relying on the state.
            done(CredentialState::NotFound, r.ErrorReport());
            return;
        }
        const std::string state = r.data.value("State", std::string());
        // Any other text, including the empty string a missing State gives, becomes Transferred.
        done(state == "Authorized" ? CredentialState::Authorized
             : state == "Revoked"  ? CredentialState::Revoked
             : state == "NotFound" ? CredentialState::NotFound
                                   : CredentialState::Transferred,
             "");
    });
}
