#pragma once
// TextureExchange: shows a default texture on a material, and two seconds
// later swaps in an image that ships enciphered as a data asset. An asset that
// is missing or does not decipher leaves the default showing, with a warning.

#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/routine.h"

class TextureExchange final : public engine::Behaviour {
public:
    std::string material;               // material key
    std::string file;                   // resource path of the enciphered bytes, without ".bytes"
    std::string defaultTexture;         // texture key shown first
    int imageSize = 256;

    void Start() override;

private:
    engine::Routine Exchange();
};
