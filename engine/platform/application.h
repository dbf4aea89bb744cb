#pragma once
// What the game asks of the app itself: its version, opening a link in the
// browser, moving to the back of the task in place of quitting, and quitting.
// Headless runs record the requests; a windowed backend acts on them through
// the handlers.

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace engine {

class Application {
public:
    explicit Application(std::string version);

    const std::string& version() const { return version_; }

    // Only http, https and mailto links are passed on; anything else is
    // refused with a logged error, so content can never make the backend
    // start a program or open a local file. Returns whether it was accepted.
    bool OpenLink(const std::string& url);
    std::span<const std::string> openedLinks() const { return openedLinks_; }

    // The app keeps running behind other windows.
    void MoveToBack();
    bool inBackground() const { return inBackground_; }
    // The run loop ends after the current frame.
    void Quit(int exitCode = 0);
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }

    std::function<void(const std::string& url)> onOpenLink;
    std::function<void()> onMoveToBack;

private:
    std::string version_;
    std::vector<std::string> openedLinks_;
    bool inBackground_ = false;
    bool quitRequested_ = false;
    int exitCode_ = 0;
};

}  // namespace engine
