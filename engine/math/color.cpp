/*
 * Converts colours between RGB and HSV, and between float channels and bytes, and prints both
 * colour types. Float channels become bytes through ToByte, which the Color32 constructor applies
 * to each channel, whereas Color32::Lerp works on the bytes directly and truncates. The two HSV
 * functions divide the hue circle into six sectors, with hue scaled so that 1 is a full turn.
 */
#include "engine/math/color.h"

#include <algorithm>
#include <ostream>

namespace engine {
namespace {
float Clamp01(float t) { return t < 0 ? 0 : t > 1 ? 1 : t; }

std::uint8_t ToByte(float channel) {
    if (std::isnan(channel)) return 0;  // a bare cast would be undefined
    // nearbyint rounds half to even in the default rounding mode.
    return static_cast<std::uint8_t>(std::nearbyint(Clamp01(channel) * 255.0f));
}
}  // namespace

void Color::RGBToHSV(Color rgb, float& H, float& S, float& V) {
    // Hue from whichever channel is largest, offset by 0, 2 or 4 sixths.
    auto fromChannels = [&](float offset, float dominant, float c1, float c2) {
        V = dominant;
        if (V != 0) {
            float small = c1 > c2 ? c2 : c1;
            float diff = V - small;
            if (diff != 0) {
                S = diff / V;
                // The difference of the two other channels shifts the hue up to one sector either
                // way. For (0, 0.5, 1) blue dominates: 4 + (0 - 0.5) / 1 = 3.5, and 3.5 / 6 is
                // about 0.583.
                H = offset + (c1 - c2) / diff;
            } else {
                S = 0;
                H = offset + (c1 - c2);
            }
            H /= 6;
            // Red with more blue than green comes out negative: (1, 0, 0.5) gives -0.5 / 6, which
            // wraps to about 0.917.
            if (H < 0) H += 1.0f;
        } else {
            S = 0;
            H = 0;
        }
    };
    // Strict comparisons send ties to a later branch, so a grey ends in the red one with offset 0
    // and gets hue 0.
    if (rgb.b > rgb.g && rgb.b > rgb.r)
        fromChannels(4, rgb.b, rgb.r, rgb.g);
    else if (rgb.g > rgb.r)
        fromChannels(2, rgb.g, rgb.b, rgb.r);
    else
        fromChannels(0, rgb.r, rgb.g, rgb.b);
}

Color Color::HSVToRGB(float H, float S, float V, bool hdr) {
    Color out = white;
    if (S == 0) {
        out.r = out.g = out.b = V;
    } else if (V == 0) {
        out.r = out.g = out.b = 0;
    } else {
        float t_S = S, t_V = V;
        float h_to_floor = H * 6.0f;
        // temp is the sector and t the position inside it. var_1 is the lowest channel, var_2
        // falls with t and var_3 rises. H = 0.25 with S = V = 1 gives sector 1, t = 0.5 and the
        // colour (0.5, 1, 0).
        int temp = static_cast<int>(std::floor(h_to_floor));
        float t = h_to_floor - static_cast<float>(temp);
        float var_1 = t_V * (1 - t_S);
        float var_2 = t_V * (1 - t_S * t);
        float var_3 = t_V * (1 - t_S * (1 - t));
        switch (temp) {
            case 0: out = {t_V, var_3, var_1, 1}; break;
            case 1: out = {var_2, t_V, var_1, 1}; break;
            case 2: out = {var_1, t_V, var_3, 1}; break;
            case 3: out = {var_1, var_2, t_V, 1}; break;
            case 4: out = {var_3, var_1, t_V, 1}; break;
            case 5: out = {t_V, var_1, var_2, 1}; break;
            case 6: out = {t_V, var_3, var_1, 1}; break;     // H == 1 wraps to red
            case -1: out = {t_V, var_1, var_2, 1}; break;    // slightly negative H wraps too
            default: out = {t_V, var_3, var_1, 1}; break;
        }
        if (!hdr) {
            out.r = Clamp01(out.r);
            out.g = Clamp01(out.g);
            out.b = Clamp01(out.b);
        }
    }
    return out;
}

Color32::Color32(Color c) : r(ToByte(c.r)), g(ToByte(c.g)), b(ToByte(c.b)), a(ToByte(c.a)) {}

Color32 Color32::Lerp(Color32 a, Color32 b, float t) {
    t = Clamp01(t);
    auto ch = [t](std::uint8_t x, std::uint8_t y) {
        // y - x is computed as int, so a falling channel gives a proper negative step. From 0 to
        // 255 at t = 0.5 the 127.5 is cut to 127.
        return static_cast<std::uint8_t>(static_cast<float>(x) + static_cast<float>(y - x) * t);
    };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), ch(a.a, b.a)};
}

std::ostream& operator<<(std::ostream& out, Color c) {
    return out << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

std::ostream& operator<<(std::ostream& out, Color32 c) {
    // The int casts print numbers; a stream would write a uint8_t as a character.
    return out << "RGBA(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ", " << int(c.a) << ')';
}

}  // namespace engine
