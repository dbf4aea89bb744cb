#pragma once
// SceneDrawer: draws the render system's frame with OpenGL 3.3: each enabled
// camera's view of the renderers it sees (material colour and main texture,
// vertex colours and alpha, lighting from the scene's lights, a cartoon outline
// for materials that ask for one), the particle systems as camera-facing quads,
// and the cameras with a render texture into it. It reads engine state each frame
// and keeps only GPU copies of meshes and textures.
//
// The quality level changes what is drawn: below 2 shading is flat and every
// second particle is left out; from 3 on outlines are drawn.

#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/mat4.h"
#include "engine/math/vec.h"
#include "engine/render/text_mesh.h"

namespace engine {
class Camera;
class Material;
}

namespace engine::window {

namespace internal {
class GpuCache;
}

// World text as the screen shows it, for the interface pass to draw in front of the scene.
struct ScreenLabel {
    std::string text;
    Vec2 position;          // pixels from the top left of the screen
    float pixelSize = 0;    // glyph height in pixels
    Color color;
    TextAlignment alignment = TextAlignment::Left;
};

struct DrawStats {
    int cameras = 0;
    int meshDraws = 0;
    int outlineDraws = 0;
    int particles = 0;
};

class SceneDrawer {
public:
    explicit SceneDrawer(internal::GpuCache& cache);   // the cache outlives the drawer
    ~SceneDrawer();
    SceneDrawer(const SceneDrawer&) = delete;
    SceneDrawer& operator=(const SceneDrawer&) = delete;

    // Needs a current OpenGL 3.3 context. False (with the reason logged) when the shaders fail.
    bool Init();

    // Draws the frame into the default framebuffer of width x height pixels, and
    // the cameras that draw into render textures (those asked for by Render()
    // included) into their textures' pixels.
    void Draw(int width, int height, int qualityLevel, const std::vector<Camera*>& requested);

    const std::vector<ScreenLabel>& labels() const { return labels_; }
    const DrawStats& stats() const { return stats_; }

private:
    struct Target;
    void DrawCamera(Camera& camera, int width, int height, int qualityLevel, bool toScreen);
    void DrawParticles(const Mat4& viewProj, Vec3 right, Vec3 up, int qualityLevel, bool lit);
    void DrawSky(const Mat4& viewProj, const Camera& camera);
    void BindMaterial(const Material* material, bool lit);
    void CollectLabels(Camera& camera, const Mat4& viewProj, int width, int height);
    void DrawToTexture(Camera& camera, int qualityLevel);

    internal::GpuCache& cache_;
    unsigned program_ = 0;
    unsigned quadVao_ = 0, quadVbo_ = 0;
    unsigned softSprite_ = 0;
    unsigned fbo_ = 0, fboColor_ = 0, fboDepth_ = 0;
    int fboWidth_ = 0, fboHeight_ = 0;
    std::vector<ScreenLabel> labels_;
    DrawStats stats_;
};

// The view and projection a camera draws with, in OpenGL's clip conventions.
Mat4 CameraViewMatrix(const Camera& camera);
Mat4 CameraProjectionMatrix(const Camera& camera, float aspect);

}  // namespace engine::window
