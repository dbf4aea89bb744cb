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
    return app::Main(args, std::cout, std::cerr, setup);
}
