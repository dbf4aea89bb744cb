#pragma once
// SceneDrawer: draws the render system's frame with OpenGL 3.3: each enabled
// camera's view of the renderers it sees (material colour and main texture,
// vertex colours and alpha, lighting from the scene's lights, a cartoon outline
// for materials that ask for one), the world texts in the interface's font on
// their planes, hidden by what stands in front of them, the particle systems as
// camera-facing quads, and the cameras with a render texture into it. It reads
// engine state each frame and keeps only GPU copies of meshes and textures.
//
// The quality level changes what is drawn: below 2 shading is flat and every
// second particle is left out; from 3 on outlines are drawn.

#include <memory>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/mat4.h"
#include "engine/math/vec.h"

struct ImFont;

namespace engine {
class Camera;
class Material;
}

namespace engine::window {

namespace internal {
class GpuCache;
struct GpuMesh;
struct Vertex;
}

struct DrawStats {
    int cameras = 0;
    int meshDraws = 0;
    int outlineDraws = 0;
    int particles = 0;
    int culled = 0;        // renderers outside every camera's view
    int glyphs = 0;        // of world texts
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

    // The face world texts are drawn in and its glyph atlas (white, coverage in alpha);
    // without one they are not drawn.
    void SetFont(const ImFont* font, unsigned atlasTexture);

    const DrawStats& stats() const { return stats_; }

private:
    // The shader's inputs, looked up once per program.
    struct Uniforms {
        int model = -1, normalMatrix = -1, viewProj = -1, extrude = -1, color = -1, tex = -1, hasTex = -1,
            texST = -1, lit = -1, lightCount = -1, lightPos = -1, lightColor = -1, ambient = -1, eye = -1,
            gloss = -1;
    };
    struct Program {
        unsigned id = 0;
        Uniforms u;
    };
    // The scene's lights as one camera sees them.
    struct Lighting {
        int count = 0;
        Vec4 position[4];   // w 0: a direction towards the light
        Vec4 color[4];      // rgb times intensity, a: range
        Vec3 ambient;
    };
    // One opaque or see-through sub-mesh to draw.
    struct Pass {
        const internal::GpuMesh* gpu;
        int subMesh;
        const Material* material;
        Mat4 model;
        float distance;
        bool cutout;
    };

    void DrawCamera(Camera& camera, int width, int height, int qualityLevel);
    void DrawParticles(Vec3 right, Vec3 up, int qualityLevel, bool lit, const Lighting& lights);
    void DrawTexts(const Camera& camera, const Mat4& viewProj);
    void DrawSky(const Camera& camera, const Mat4& viewProj);
    void Use(const Program& program);
    void SetCamera(const Program& program, const Mat4& viewProj, const Lighting& lights, Vec3 eye);
    void BindMaterial(const Material* material, bool lit);
    void DrawStream(const void* vertices, std::size_t count);
    void DrawToTexture(Camera& camera, int qualityLevel);

    internal::GpuCache& cache_;
    Program opaque_, blended_, sprite_;   // solid, see-through and cut-out meshes; particles and glyphs
    const Program* current_ = nullptr;
    const Material* bound_ = nullptr;   // the material whose uniforms are set, within one pass
    unsigned quadVao_ = 0, quadVbo_ = 0;
    unsigned softSprite_ = 0;
    unsigned fbo_ = 0, fboColor_ = 0, fboDepth_ = 0;
    int fboWidth_ = 0, fboHeight_ = 0;
    const ImFont* font_ = nullptr;
    unsigned fontTexture_ = 0;
    DrawStats stats_;
    // Kept between frames so drawing allocates nothing once warm.
    std::vector<Pass> opaquePasses_, transparentPasses_;
    std::vector<internal::Vertex> stream_;
};

// The view and projection a camera draws with, in OpenGL's clip conventions.
Mat4 CameraViewMatrix(const Camera& camera);
Mat4 CameraProjectionMatrix(const Camera& camera, float aspect);

}  // namespace engine::window
