#pragma once
// Image effects a camera object may carry. Each applies to the camera on its
// object while enabled; a backend reads them when it draws that camera.

#include <memory>
#include <string>

#include "engine/assets/asset_table.h"
#include "engine/core/behaviour.h"
#include "engine/render/texture.h"

namespace engine {

// Screen-space ambient occlusion.
class AmbientOcclusionEffect final : public Behaviour {
public:
    float intensity = 1;
    float radius = 0.3f;                                   // metres
};

class BloomEffect final : public Behaviour {
public:
    float intensity = 0.5f;
    float threshold = 1;                                   // brightness above which pixels glow
};

// Colour correction through a lookup texture.
class ColorLookupEffect final : public Behaviour {
public:
    std::string lookupTexture;                             // texture key
    float contribution = 1;                                // 0: untouched, 1: fully graded

    void Awake() override { GetLookupTexture(); }         // holds a texture made at run time

    std::shared_ptr<Texture2D> GetLookupTexture() const;

private:
    mutable AssetHold<Texture2D> held_;
};

}  // namespace engine
