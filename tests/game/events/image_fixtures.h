#pragma once
// Small image files for the image-asset tests.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace test_images {

// A 2 x 2 uncompressed 24-bit BMP, all one colour: red 30, green 200, blue 10.
inline std::vector<std::uint8_t> Bmp() {
    std::vector<std::uint8_t> b(54 + 16, 0);
    b[0] = 'B', b[1] = 'M', b[2] = 70, b[10] = 54, b[14] = 40, b[18] = 2, b[22] = 2, b[26] = 1, b[28] = 24;
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 2; ++x) {
            const std::size_t at = 54 + static_cast<std::size_t>(row * 8 + x * 3);
            b[at] = 10, b[at + 1] = 200, b[at + 2] = 30;  // blue, green, red
        }
    return b;
}

inline void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace test_images
