#pragma once
// Camera: a view of the scene. A camera that is enabled draws every frame into
// its target (the screen when it has none); a disabled one draws only when
// Render() asks, which a backend serves at the end of that frame. Viewport
// coordinates run from (0, 0) at the bottom left to (1, 1) at the top right, with
// z the distance in front of the camera; screen coordinates are pixels.

#include <string>
#include <vector>

#include "engine/assets/asset_table.h"
#include "engine/core/behaviour.h"
#include "engine/math/ray.h"
#include "engine/math/vec.h"
#include "engine/render/texture.h"

namespace engine {

enum class DepthTextureMode { None, Depth };
enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

class Camera final : public Behaviour {
public:
    float fieldOfView = 60;                                // vertical, degrees
    float nearClipPlane = 0.3f;                            // metres
    float farClipPlane = 1000;                             // metres
    bool orthographic = false;
    float orthographicSize = 5;                            // half the view height, metres
    float depth = 0;                                       // draw order: lower first
    int cullingMask = -1;                                  // layers drawn
    // Per layer (32 entries or fewer): objects further than this are not drawn; 0
    // means the far clip plane. Spherical measures the distance from the camera
    // position instead of along the view direction.
    std::vector<float> layerCullDistances;
    bool layerCullSpherical = false;
    std::string targetTexture;                             // render-texture key; empty: the screen
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
    DepthTextureMode depthTextureMode = DepthTextureMode::None;

    void Awake() override;                                 // holds a target made at run time
    void OnEnable() override;
    void OnDisable() override;

    // The first enabled camera tagged "MainCamera" on an active object, or null.
    static Camera* main();
    // The camera drawn last in the previous frame, or null.
    static Camera* current();

    // Asks for one draw at the end of this frame, also while disabled.
    void Render();
    int drawCount() const { return drawCount_; }           // draws served so far
    void ServeDraw();                                      // the backend (or headless frame) drew it

    std::shared_ptr<RenderTexture> GetTargetTexture() const;
    void SetTargetTexture(std::shared_ptr<RenderTexture> texture);
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
    // From the near plane through the point, in world space.
    Ray ViewportPointToRay(Vec3 viewport) const;
    Ray ScreenPointToRay(Vec3 screen) const;

    // Whether an object of `layer` at `world` passes the mask and the layer's distance.
    bool WouldDraw(int layer, Vec3 world) const;

private:
    int drawCount_ = 0;
    mutable AssetHold<RenderTexture> held_;
};

}  // namespace engine
