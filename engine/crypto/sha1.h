#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace engine::crypto {

using Sha1Digest = std::array<std::uint8_t, 20>;

Sha1Digest Sha1(std::span<const std::uint8_t> data);
Sha1Digest Sha1(std::string_view text);  // the bytes of the text as they are

}  // namespace engine::crypto
