/*
 * Checks that two keychains over one folder share a login and a flag even before the disk has
 * caught up, that the last state ends up in an owner-only file, and that a failed write is logged
 * while the login stays usable. The file and the log are examined only after the keychains' scope
 * has closed.
 */
#include "game/online/social_keychain.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "engine/core/log.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::TempFolder;

TEST(SocialKeychain, WhatOneKeychainKeepsTheNextReadsAtOnceAndOnlyItsUserMayRead) {
    TempFolder dir;
    std::string login;
    {
        SocialKeychain first(dir.path());
        login = first.Login("facebook");
        EXPECT_EQ(first.Login("facebook"), login) << "made once";
        first.SetFacebookLoggedIn(true);
        SocialKeychain second(dir.path());  // while the first's writes may still be under way
        EXPECT_EQ(second.Login("facebook"), login);
        EXPECT_TRUE(second.facebookLoggedIn());
        // The first keychain set true and this one sets false, so the file must end with the later
        // value.
        second.SetFacebookLoggedIn(false);
    }
    const auto file = dir / "accounts" / "social.json";
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find(login), std::string::npos) << "on disk once the keychains are gone: " << text;
    EXPECT_NE(text.find("\"facebookLoggedIn\":false"), std::string::npos) << text;
}

TEST(SocialKeychain, AWriteThatFailsIsLogged) {
    TempFolder dir;
    // A plain file named accounts stops a folder of that name from being made, so social.json
    // cannot be written.
    std::ofstream(dir / "accounts") << "a file where the folder should be";
    engine::LogCapture log;
    {
        SocialKeychain keychain(dir.path());
        EXPECT_FALSE(keychain.Login("apple").empty()) << "the login still lasts the run";
    }
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "keychain was not written"));
}

}  // namespace
