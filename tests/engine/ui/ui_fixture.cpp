/*
 * Registers the probe's methods under their own names, so content handlers can reach them by name,
 * and has each method append one line of text to a list shared by the whole process. Tests read
 * that list back, and UiFixture empties it on construction.
 */
#include "tests/engine/ui/ui_fixture.h"

#include "engine/core/reflection.h"

namespace engine::test {

ENGINE_REGISTER_COMPONENT(HandlerProbe) {
    type.Method<&HandlerProbe::Click>("Click")
        .Method<&HandlerProbe::Say>("Say")
        .Method<&HandlerProbe::Amount>("Amount")
        .Method<&HandlerProbe::Flag>("Flag")
        .Method<&HandlerProbe::Pick>("Pick");
}

std::vector<std::string>& HandlerProbe::calls() {
    static std::vector<std::string> lines;
    return lines;
}

void HandlerProbe::Click() { calls().push_back("Click"); }
void HandlerProbe::Say(std::string text) { calls().push_back("Say:" + text); }
void HandlerProbe::Amount(float value) {
    std::string s = std::to_string(value);
    // to_string writes six decimals, so 0.5 comes as "0.500000" and is cut to "0.5". The decimal
    // point stops the cut, so 100 stays whole: "100.000000" becomes "100." and then loses its
    // point.
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    calls().push_back("Amount:" + s);
}
void HandlerProbe::Flag(bool value) { calls().push_back(std::string("Flag:") + (value ? "true" : "false")); }
void HandlerProbe::Pick(int index) { calls().push_back("Pick:" + std::to_string(index)); }

}  // namespace engine::test
