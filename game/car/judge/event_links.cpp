/*
 * Routes event calls to the installed client, or else to one shared recorder built on first use.
 */
#include "game/car/judge/event_links.h"

#include <algorithm>

namespace {
EventLinksClient* installed = nullptr;
}

int RecordingEventLinks::Count(std::string_view prefix) const {
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [prefix](const std::string& c) { return c.starts_with(prefix); }));
}

RecordingEventLinks& EventLinksRecorder() {
    static RecordingEventLinks recorder;
    return recorder;
}

// Chosen anew at each call, so a reference kept earlier misses a later SetEventLinks.
EventLinksClient& EventLinks() { return installed ? *installed : EventLinksRecorder(); }

void SetEventLinks(EventLinksClient* client) { installed = client; }
