// texture_utilities [SOURCES [ASSETS]]: enciphers the suburbs and roadside-
// objects atlases found in SOURCES (default: tools/content/atlases) into their
// ".bytes" assets in ASSETS (default: the content's Textures folder), with the
// image cipher of this build's seed.

#include <cstdio>
#include <filesystem>

#include "game/events/texture_utilities.h"

int main(int argc, char** argv) {
    if (argc > 3 || (argc > 1 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: texture_utilities [SOURCES [ASSETS]]\n");
        return 2;
    }
    const std::filesystem::path sources =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(GAME_SOURCE_DIR) / "tools" / "content" / "atlases";
    const std::filesystem::path assets =
        argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::path(GAME_CONTENT_DIR) / "resources" / "Textures";
    const TextureUtilitiesReport report = TextureUtilities::EncryptTextures(TextureUtilities::Atlases(sources, assets));
    for (const auto& path : report.written) std::printf("wrote %s\n", path.string().c_str());
    for (const auto& path : report.skipped) std::printf("skipped %s: no such image\n", path.string().c_str());
    for (const auto& error : report.errors) std::fprintf(stderr, "texture_utilities: %s\n", error.c_str());
    return report.errors.empty() ? 0 : 1;
}
