#pragma once
// RenderSystem: the render state of one Engine run. It owns the render assets by
// key, the global shader values and the screen size, steps the particle systems
// each frame, and gathers what a window backend draws: the enabled renderers with
// their world matrices and materials, the decals, the live particles and the
// cameras with the draws asked of them. Headless runs keep the same state; no
// pixels are made.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_table.h"
#include "engine/core/object.h"
#include "engine/core/ref_list.h"
#include "engine/core/subsystem.h"
#include "engine/math/mat4.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine {

class Camera;
class MeshRenderer;
class ParticleSystem;
class ProjectedDecal;
class TextMesh;
class Light;

// One thing to draw this frame.
struct RenderItem {
    const Component* source = nullptr;                     // the renderer or decal; valid for this frame
    std::shared_ptr<const Mesh> mesh;
    Mat4 localToWorld = Mat4::identity;
    std::vector<std::shared_ptr<Material>> materials;      // one per sub-mesh; missing slots are null
    int layer = 0;
    bool receiveShadows = true;
    bool castShadows = true;
};

class RenderSystem final : public Subsystem {
public:
    static constexpr int kSubsystemOrder = 100;

    RenderSystem();
    ~RenderSystem() override;

    // The render system of the current Engine, made on first use.
    static RenderSystem& Get();

    AssetTable<Mesh>& meshes() { return meshes_; }
    AssetTable<Material>& materials() { return materials_; }
    AssetTable<Texture2D>& textures() { return textures_; }
    AssetTable<Sprite>& sprites() { return sprites_; }
    AssetTable<RenderTexture>& renderTextures() { return renderTextures_; }

    // Values every shader sees, under their property names.
    void SetGlobalFloat(std::string_view name, float value);
    float GetGlobalFloat(std::string_view name) const;     // 0 when unset
    void SetGlobalVector(std::string_view name, Vec4 value);
    Vec4 GetGlobalVector(std::string_view name) const;     // zero when unset
    void SetGlobalColor(std::string_view name, Color value) { SetGlobalVector(name, {value.r, value.g, value.b, value.a}); }
    Color GetGlobalColor(std::string_view name) const;
    void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture);
    std::shared_ptr<Texture> GetGlobalTexture(std::string_view name) const;

    // The size of the screen cameras without a target draw to, in pixels.
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void SetScreenSize(int width, int height);             // sizes below 1 are refused

    // The frame as a backend draws it. Lists are built on each call.
    std::vector<RenderItem> CollectRenderItems() const;
    std::vector<Camera*> ActiveCameras() const;             // enabled on active objects, by depth
    // The first of ActiveCameras() tagged "MainCamera", found without building the list.
    Camera* MainCamera() const;
    std::vector<ParticleSystem*> ActiveParticleSystems() const;
    std::vector<Light*> ActiveLights() const;
    std::vector<TextMesh*> ActiveTexts() const;
    // The camera drawn last in the previous frame (headless: the deepest screen camera).
    Camera* currentCamera() const;
    int framesDrawn() const { return framesDrawn_; }
    // Seeds for particle systems without their own: deterministic in creation order within a run.
    int NextParticleSeed() { return ++particleSeeds_; }

    // Components join while enabled on an active object; called by their callbacks.
    void Join(MeshRenderer& r);
    void Leave(MeshRenderer& r);
    void Join(Camera& c);
    void Leave(Camera& c);
    void Join(ParticleSystem& p);
    void Leave(ParticleSystem& p);
    // A joined system that may have come out of its stop (played or emitted into)
    // is stepped each frame until it stops again; stopped ones are not visited.
    void Wake(ParticleSystem& p);
    void Join(ProjectedDecal& d);
    void Leave(ProjectedDecal& d);
    void Join(Light& l);
    void Leave(Light& l);
    void Join(TextMesh& t);
    void Leave(TextMesh& t);
    void RequestDraw(Camera& c);                           // one draw at the end of this frame
    // The cameras asked to draw this frame, until the draws are served after LateUpdate.
    std::vector<Camera*> PendingDraws() const;

    void AfterUpdate() override;                           // steps the particle systems
    void AfterLateUpdate() override;                       // serves the cameras' draws
    void OnObjectDestroyed(Object& object) override;

private:
    template <class T> static std::vector<T*> Live(const std::vector<Ref<T>>& list);
    void CollectActiveCameras(std::vector<Camera*>& out) const;   // ActiveCameras() into `out`

    AssetTable<Mesh> meshes_;
    AssetTable<Material> materials_;
    AssetTable<Texture2D> textures_;
    AssetTable<Sprite> sprites_;
    AssetTable<RenderTexture> renderTextures_;
    std::map<std::string, float, std::less<>> globalFloats_;
    std::map<std::string, Vec4, std::less<>> globalVectors_;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> globalTextures_;
    int screenWidth_ = 1920, screenHeight_ = 1080;

    RefRegistry<MeshRenderer> renderers_;
    RefRegistry<Camera> cameras_;
    RefRegistry<ParticleSystem> particles_;
    RefRegistry<ParticleSystem> awakeParticles_;           // the joined that are not stopped, or may not be
    RefRegistry<ProjectedDecal> decals_;
    RefRegistry<Light> lights_;
    RefRegistry<TextMesh> texts_;
    std::vector<Ref<Camera>> requests_;
    std::vector<Camera*> drawOrder_;                       // AfterLateUpdate's, kept for its capacity
    Ref<Camera> current_;
    int framesDrawn_ = 0;
    int particleSeeds_ = 0;
};

// The engine's spelling for global shader values, on the current Engine.
class Shader {
public:
    static void SetGlobalFloat(std::string_view name, float v) { RenderSystem::Get().SetGlobalFloat(name, v); }
    static float GetGlobalFloat(std::string_view name) { return RenderSystem::Get().GetGlobalFloat(name); }
    static void SetGlobalVector(std::string_view name, Vec4 v) { RenderSystem::Get().SetGlobalVector(name, v); }
    static Vec4 GetGlobalVector(std::string_view name) { return RenderSystem::Get().GetGlobalVector(name); }
    static void SetGlobalColor(std::string_view name, Color c) { RenderSystem::Get().SetGlobalColor(name, c); }
    static Color GetGlobalColor(std::string_view name) { return RenderSystem::Get().GetGlobalColor(name); }
    static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> t) {
        RenderSystem::Get().SetGlobalTexture(name, std::move(t));
    }
};

}  // namespace engine
