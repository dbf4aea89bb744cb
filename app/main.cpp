/*
 * Passes the arguments, without the program name, to app::Main as views.
 */
#include <iostream>
#include <string_view>
#include <vector>

#include "app/game_run.h"

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    return app::Main(args, std::cout, std::cerr);
}
