/*
 * Keeps a record of what the game asks of the app and forwards links and backgrounding to a
 * handler when one is set. Quit calls no handler; its request is read through quitRequested and
 * exitCode.
 */
#include "engine/platform/application.h"

#include "engine/core/log.h"

namespace engine {

namespace {

bool HasAllowedScheme(const std::string& url) {
    for (const char* scheme : {"https://", "http://", "mailto:"}) {
        std::string s = scheme;
        if (url.size() > s.size() && url.compare(0, s.size(), s) == 0) return true;
    }
    return false;
}

}  // namespace

Application::Application(std::string version) : version_(std::move(version)) {}

bool Application::OpenLink(const std::string& url) {
    if (!HasAllowedScheme(url)) {
        Log::Error("refused to open link \"" + url + "\": only http, https and mailto links open");
        return false;
    }
    // Recorded before the handler runs, and also when none is set.
    openedLinks_.push_back(url);
    Log::Info("open link " + url);
    if (onOpenLink) onOpenLink(url);
    return true;
}

void Application::MoveToBack() {
    inBackground_ = true;
    Log::Info("moved to the back");
    if (onMoveToBack) onMoveToBack();
}

void Application::Quit(int exitCode) {
    if (quitRequested_) return;  // the first request's code stands
    quitRequested_ = true;
    exitCode_ = exitCode;
}

}  // namespace engine
