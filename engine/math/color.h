#pragma once
// Colours: Color holds float channels (nominally 0..1, not clamped), Color32 holds
// bytes. Converting to bytes clamps and rounds half to even, as the engine does.

#include <cmath>
#include <cstdint>

#include "engine/math/vec.h"

namespace engine {

struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    static const Color red, green, blue, white, black, yellow, cyan, magenta, gray, grey, clear;

    constexpr float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
    constexpr float maxColorComponent() const { return r > g ? (r > b ? r : b) : (g > b ? g : b); }

    // t clamped to [0, 1]; inline: particles blend a colour each per frame.
    static constexpr Color Lerp(Color a, Color b, float t) { return LerpUnclamped(a, b, t < 0 ? 0 : t > 1 ? 1 : t); }
    static constexpr Color LerpUnclamped(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    // Hue, saturation and value all in [0, 1]; hue 0 is red.
    static void RGBToHSV(Color rgb, float& H, float& S, float& V);
    static Color HSVToRGB(float H, float S, float V, bool hdr = true);
};

struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Color32() = default;
    constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}
    Color32(Color c);                                      // clamp, *255, round half to even
    constexpr operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

    static Color32 Lerp(Color32 a, Color32 b, float t);    // t clamped; channels truncated
};

inline constexpr Color Color::red{1, 0, 0, 1};
inline constexpr Color Color::green{0, 1, 0, 1};
inline constexpr Color Color::blue{0, 0, 1, 1};
inline constexpr Color Color::white{1, 1, 1, 1};
inline constexpr Color Color::black{0, 0, 0, 1};
inline constexpr Color Color::yellow{1, 0.921568632f, 0.0156862754f, 1};
inline constexpr Color Color::cyan{0, 1, 1, 1};
inline constexpr Color Color::magenta{1, 0, 1, 1};
inline constexpr Color Color::gray{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::grey{0.5f, 0.5f, 0.5f, 1};
inline constexpr Color Color::clear{0, 0, 0, 0};

constexpr Color operator+(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
constexpr Color operator-(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
constexpr Color operator*(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
constexpr Color operator*(Color a, float d) { return {a.r * d, a.g * d, a.b * d, a.a * d}; }
constexpr Color operator*(float d, Color a) { return a * d; }
constexpr Color operator/(Color a, float d) { return {a.r / d, a.g / d, a.b / d, a.a / d}; }
// Approximate, like vectors: the channels compared as a 4-vector.
constexpr bool operator==(Color a, Color b) { return Vec4{a.r, a.g, a.b, a.a} == Vec4{b.r, b.g, b.b, b.a}; }
constexpr bool operator==(Color32 a, Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

std::ostream& operator<<(std::ostream& out, Color c);      // "RGBA(r, g, b, a)"
std::ostream& operator<<(std::ostream& out, Color32 c);    // "RGBA(255, 128, 0, 255)"

}  // namespace engine
