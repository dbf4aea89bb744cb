#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_run.h"
#include "engine/ui/ui_driver.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    app::RunSetup setup;
    setup.press = [](const std::string& path) { return engine::UiDriver::Press(path).error; };
    setup.act = [](const app::UiStep& step) {
        using Kind = app::UiStep::Kind;
        switch (step.kind) {
            case Kind::Slide: return engine::UiDriver::SetSlider(step.path, step.value).error;
            case Kind::Toggle: return engine::UiDriver::SetToggle(step.path, step.on).error;
            case Kind::Pick: return engine::UiDriver::PickOption(step.path, step.text).error;
            case Kind::Type: return engine::UiDriver::Type(step.path, step.text).error;
        }
        return std::string("unknown UI step");
    };
    return app::Main(args, std::cout, std::cerr, setup);
}
