#pragma once
// Keyboard keys, named as the game's code and scripts name them ("W",
// "Space", "LeftShift", "UpArrow", "Escape").

#include <optional>
#include <string_view>

namespace engine {

enum class Key {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, Escape, Backspace, Tab, Delete,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count,  // not a key: the number of entries
};

// The name of a key; "None" for Key::None.
std::string_view KeyName(Key key);
// The key of a name (exact spelling, as KeyName gives it); empty when unknown.
std::optional<Key> KeyFromName(std::string_view name);

}  // namespace engine
