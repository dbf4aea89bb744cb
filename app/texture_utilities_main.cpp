// texture_utilities [FOLDER]: enciphers the suburbs and roadside-objects
// atlases in FOLDER (default: the content's Textures folder) into their
// ".bytes" assets, with the image cipher of this build's seed.

#include <cstdio>
#include <filesystem>

#include "game/events/texture_utilities.h"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: texture_utilities [FOLDER]\n");
        return 2;
    }
    const std::filesystem::path folder =
        argc == 2 ? std::filesystem::path(argv[1]) : std::filesystem::path(GAME_CONTENT_DIR) / "resources" / "Textures";
    const auto atlases = TextureUtilities::Atlases(folder);
    const TextureUtilitiesReport report = TextureUtilities::EncryptTextures(atlases);
    for (const auto& path : report.written) std::printf("wrote %s\n", path.string().c_str());
    for (const auto& path : report.skipped) std::printf("skipped %s: no such image\n", path.string().c_str());
    for (const auto& error : report.errors) std::fprintf(stderr, "texture_utilities: %s\n", error.c_str());
    return report.errors.empty() ? 0 : 1;
}
