#pragma once
// The support-code request of the settings panel: the code the player typed,
// the device identifier and a fresh nonce go to the support-code service; an
// answer that echoes both grants cash, XP or a cloud-save restore.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/routine.h"

inline constexpr const char* kSupportCodeNonceAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

struct SupportCodeReply {
    std::string kind;  // "CASH", "XP", a text beginning with "SAVE", or anything else (no grant)
    int amount = 0;
};

// Ten characters of the alphabet above from the system's secure random source:
// a nonce that repeated would let an old answer be replayed.
std::string MakeSupportCodeNonce();

// A decimal integer, or 0 when the text is not one or does not fit an int.
int ParseSupportCodeAmount(std::string_view text);

// The reply body (Base64 of five "|"-separated fields) when it echoes this
// request's device identifier and nonce; empty for anything else.
std::optional<SupportCodeReply> ParseSupportCodeReply(std::string_view body, std::string_view deviceId,
                                                      std::string_view nonce);

// The request sequence: posts the form, waits, grants and shows the "Support
// Code" dialog. `finished` runs once the reply is in, whatever it was (the
// panel empties its input and hides). Start it on the behaviour that owns the panel.
engine::Routine DoSubmitSupportCode(std::string code, std::function<void()> finished);
