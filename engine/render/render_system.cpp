/*
 * Keeps the registries of render components and the loaders behind the asset tables, and runs the
 * two per-frame steps. Components join and leave the registries, and the queries filter those
 * slots again at the time of the call, skipping emptied and disabled entries. AfterUpdate steps
 * the particle systems that are awake; AfterLateUpdate then serves the camera draws, empties the
 * request queue and records the current camera. The raw pointers handed out are not owned, so they
 * must not outlive their components.
 */
#include "engine/render/render_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/ref_list.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/projected_decal.h"
#include "engine/render/render_assets.h"
#include "engine/render/text_mesh.h"

namespace engine {
namespace {

std::filesystem::path ResourcesFolder() { return Engine::Current().contentDirectory() / "resources"; }

std::shared_ptr<Texture2D> LoadTexture(std::string_view key) {
    auto path = render_assets::FindImageFile(ResourcesFolder(), key);
    // The message names .png, though FindImageFile tries the other image extensions too.
    if (path.empty()) {
        Log::Error("No texture \"" + std::string(key) + "\" (content/resources/" + std::string(key) + ".png)");
        return nullptr;
    }
    auto tex = Texture2D::LoadFile(path.string());
    // The texture was loaded by file path, so its name is set from the key here.
    if (tex) tex->name = render_assets::NameOfKey(key);
    return tex;
}

}  // namespace

// The material and sprite loaders capture `this` and use the texture table. That table is
// constructed after materials_, which works because the loaders touch it when called and not while
// the members are being built.
RenderSystem::RenderSystem()
    : meshes_([](std::string_view key) -> std::shared_ptr<Mesh> {
          // Built-ins come first, so a .mesh file under the key of a built-in is not read.
          if (auto builtin = render_assets::BuiltinMesh(key)) return builtin;
          auto text = Resources::LoadText(key, ".mesh");
          if (!text) {
              Log::Error("No mesh \"" + std::string(key) + "\" (content/resources/" + std::string(key) + ".mesh)");
              return nullptr;
          }
          return render_assets::ParseMesh(key, *text);
      }),
      materials_([this](std::string_view key) -> std::shared_ptr<Material> {
          auto text = Resources::LoadText(key, ".material");
          if (!text) {
              Log::Error("No material \"" + std::string(key) + "\" (content/resources/" + std::string(key) + ".material)");
              return nullptr;
          }
          return render_assets::ParseMaterial(key, *text, *this);
      }),
      textures_(&LoadTexture),
      sprites_([this](std::string_view key) -> std::shared_ptr<Sprite> {
          auto tex = textures_.Find(key);
          if (!tex) return nullptr;
          // The rectangle covers the whole image: a 256 x 128 texture gives {0, 0, 256, 128}.
          return Sprite::Create(tex, {0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())});
      }),
      renderTextures_([](std::string_view key) -> std::shared_ptr<RenderTexture> {
          Log::Error("No render texture \"" + std::string(key) + "\": render textures are made in code");
          return nullptr;
      }) {}

RenderSystem::~RenderSystem() = default;

RenderSystem& RenderSystem::Get() { return Engine::Current().GetOrAddSubsystem<RenderSystem>(kSubsystemOrder); }

void RenderSystem::SetGlobalFloat(std::string_view name, float value) {
    // The map compares string_views directly, so a std::string is built only the first time a name
    // is set.
    auto it = globalFloats_.find(name);
    if (it == globalFloats_.end()) globalFloats_.emplace(std::string(name), value);
    else it->second = value;
}

float RenderSystem::GetGlobalFloat(std::string_view name) const {
    auto it = globalFloats_.find(name);
    return it == globalFloats_.end() ? 0.0f : it->second;
}

void RenderSystem::SetGlobalVector(std::string_view name, Vec4 value) {
    auto it = globalVectors_.find(name);
    if (it == globalVectors_.end()) globalVectors_.emplace(std::string(name), value);
    else it->second = value;
}

Vec4 RenderSystem::GetGlobalVector(std::string_view name) const {
    auto it = globalVectors_.find(name);
    return it == globalVectors_.end() ? Vec4::zero : it->second;
}

Color RenderSystem::GetGlobalColor(std::string_view name) const {
    // Colours live in the vector map, so a value set as a colour can be read as a vector and the
    // reverse, with r, g, b, a as x, y, z, w.
    Vec4 v = GetGlobalVector(name);
    return {v.x, v.y, v.z, v.w};
}

void RenderSystem::SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    // Setting null keeps the entry, but it reads the same as an unset name.
    globalTextures_[std::string(name)] = std::move(texture);
}

std::shared_ptr<Texture> RenderSystem::GetGlobalTexture(std::string_view name) const {
    auto it = globalTextures_.find(name);
    return it == globalTextures_.end() ? nullptr : it->second;
}

void RenderSystem::SetScreenSize(int width, int height) {
    // Either size below 1 refuses both, so 0 x 1080 leaves the former size in place.
    if (width < 1 || height < 1) {
        Log::Error("RenderSystem::SetScreenSize: " + std::to_string(width) + " x " + std::to_string(height) +
                   " is not a screen; keep both sizes positive");
        return;
    }
    screenWidth_ = width;
    screenHeight_ = height;
}

// Slots may be empty because their component left or was destroyed, so the slot count is only an
// upper bound for the reserve. The result keeps slot order.
template <class T>
std::vector<T*> RenderSystem::Live(const std::vector<Ref<T>>& list) {
    std::vector<T*> out;
    out.reserve(list.size());
    for (const Ref<T>& r : list)
        if (T* t = r.Get(); t && t->isActiveAndEnabled()) out.push_back(t);
    return out;
}

std::vector<RenderItem> RenderSystem::CollectRenderItems() const {
    std::vector<RenderItem> items;
    for (MeshRenderer* r : Live(renderers_.slots())) {
        auto mesh = r->GetMesh();
        if (!mesh) continue;
        RenderItem item;
        item.source = r;
        item.mesh = mesh;
        item.localToWorld = r->localToWorldMatrix();
        item.materials = r->GetSharedMaterials();
        // Gives exactly one slot per sub-mesh: with two sub-meshes, a third material is dropped,
        // and a single one is followed by a null.
        item.materials.resize(static_cast<std::size_t>(mesh->subMeshCount()));
        item.layer = r->gameObject().layer;
        item.receiveShadows = r->receiveShadows;
        item.castShadows = r->castShadows;
        items.push_back(std::move(item));
    }
    for (ProjectedDecal* d : Live(decals_.slots())) {
        auto mesh = d->GetMesh();
        // The mesh is null before the first Rebuild and has no triangles when the projection hit
        // nothing; neither makes an item.
        if (!mesh || mesh->triangleCount() == 0) continue;
        RenderItem item;
        item.source = d;
        item.mesh = mesh;
        item.localToWorld = d->transform().localToWorldMatrix();
        item.materials = {d->GetMaterial()};
        item.layer = d->gameObject().layer;
        // Decals cast no shadow; receiveShadows keeps its default of true.
        item.castShadows = false;
        items.push_back(std::move(item));
    }
    return items;
}

std::vector<Camera*> RenderSystem::ActiveCameras() const {
    std::vector<Camera*> cams;
    CollectActiveCameras(cams);
    return cams;
}

void RenderSystem::CollectActiveCameras(std::vector<Camera*>& out) const {
    // By depth; inserting each after its equals keeps their join order.
    out.clear();
    for (const Ref<Camera>& r : cameras_.slots())
        if (Camera* c = r.Get(); c && c->isActiveAndEnabled()) {
            // Walks back past strictly deeper cameras only. With A at depth 1, B at 0 and C at 1
            // joining in that order, the list grows as A, then B A, then B A C.
            auto at = out.end();
            while (at != out.begin() && c->depth < (*(at - 1))->depth) --at;
            out.insert(at, c);
        }
}

Camera* RenderSystem::MainCamera() const {
    // The lowest depth wins and, as the stable sort keeps them, the earliest of equals.
    Camera* best = nullptr;
    for (const Ref<Camera>& r : cameras_.slots())
        if (Camera* c = r.Get(); c && c->isActiveAndEnabled() && c->CompareTag("MainCamera"))
            if (!best || c->depth < best->depth) best = c;
    return best;
}

std::vector<ParticleSystem*> RenderSystem::ActiveParticleSystems() const { return Live(particles_.slots()); }
std::vector<Light*> RenderSystem::ActiveLights() const { return Live(lights_.slots()); }
std::vector<TextMesh*> RenderSystem::ActiveTexts() const { return Live(texts_.slots()); }
// Null before the first frame is served, after a frame in which no enabled camera drew to the
// screen, and once the camera is destroyed.
Camera* RenderSystem::currentCamera() const { return current_.Get(); }

void RenderSystem::Join(MeshRenderer& r) { renderers_.Add(r); }
void RenderSystem::Leave(MeshRenderer& r) { renderers_.Remove(r); }
void RenderSystem::Join(Camera& c) { cameras_.Add(c); }
void RenderSystem::Leave(Camera& c) { cameras_.Remove(c); }
void RenderSystem::Join(ParticleSystem& p) {
    particles_.Add(p);
    // A stopped system joins particles_ alone and is not stepped until Wake adds it.
    if (!p.isStopped()) awakeParticles_.Add(p);
}
void RenderSystem::Leave(ParticleSystem& p) {
    // Both registries drop it, so that a system that has left is no longer stepped.
    particles_.Remove(p);
    awakeParticles_.Remove(p);
}
void RenderSystem::Wake(ParticleSystem& p) {
    // A system that has not joined is ignored, which keeps awakeParticles_ within particles_.
    // Nothing is lost: Join checks isStopped itself when the system is enabled later.
    if (particles_.Contains(p)) awakeParticles_.Add(p);
}
void RenderSystem::Join(ProjectedDecal& d) { decals_.Add(d); }
void RenderSystem::Leave(ProjectedDecal& d) { decals_.Remove(d); }
void RenderSystem::Join(Light& l) { lights_.Add(l); }
void RenderSystem::Leave(Light& l) { lights_.Remove(l); }
void RenderSystem::Join(TextMesh& t) { texts_.Add(t); }
void RenderSystem::Leave(TextMesh& t) { texts_.Remove(t); }

void RenderSystem::AfterUpdate() {
    // In place, by index: a step calls no game code, so nothing joins or leaves
    // meanwhile, and Remove only empties a slot. Systems step on their own clocks
    // and draws, so the order they step in changes nothing.
    const std::vector<Ref<ParticleSystem>>& slots = awakeParticles_.slots();
    // Read once, so every system steps by the same frame times.
    const float dt = Time::deltaTime(), unscaledDt = Time::unscaledDeltaTime();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        ParticleSystem* p = slots[i].Get();
        if (!p || !p->isActiveAndEnabled()) continue;
        p->StepFrame(dt, unscaledDt);
        // Tested after the step, since the step itself may bring the system to its stop. From then
        // on it costs nothing per frame until Wake or a new Join.
        if (p->isStopped()) awakeParticles_.Remove(*p);
    }
}

// Repeated requests are queued as they come. If A asks twice and B once, PendingDraws lists A and
// B, while AfterLateUpdate serves A twice and B once, on top of the draw each gets for being
// enabled.
void RenderSystem::RequestDraw(Camera& c) { requests_.emplace_back(&c); }

std::vector<Camera*> RenderSystem::PendingDraws() const {
    // A disabled camera draws when asked, so only destroyed ones drop out.
    std::vector<Camera*> out;
    for (const Ref<Camera>& r : requests_)
        if (Camera* c = r.Get(); c && std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    return out;
}

void RenderSystem::AfterLateUpdate() {
    // Enabled cameras draw each frame; any camera draws once per Render() asked of it.
    // A window backend draws the pixels in this same order; headless, the draws are
    // only counted, which is what the game can observe.
    CollectActiveCameras(drawOrder_);   // into a list kept from frame to frame
    Camera* last = nullptr;
    for (Camera* c : drawOrder_) {
        c->ServeDraw();
        // The list runs from low to high depth, so this ends as the deepest camera without a
        // target texture. The requested draws below do not change it.
        if (c->targetTexture.empty()) last = c;
    }
    std::vector<Ref<Camera>> asked;
    // The queue is emptied before serving, so a request made during a draw waits for the next
    // frame and cannot disturb the loop.
    asked.swap(requests_);
    for (const Ref<Camera>& ref : asked)
        if (Camera* c = ref.Get()) c->ServeDraw();
    current_ = last;
    ++framesDrawn_;
}

// Objects of any kind arrive here, so each registry is asked and must ignore an object it does not
// hold. A new registry needs its own line here.
void RenderSystem::OnObjectDestroyed(Object& object) {
    // One look-up per list, whatever their length: tearing down a scene of
    // many objects is then linear. Draw requests are cleared every frame and
    // read empty once their camera is gone, so they are left as they are.
    renderers_.Remove(object);
    cameras_.Remove(object);
    particles_.Remove(object);
    awakeParticles_.Remove(object);
    decals_.Remove(object);
    lights_.Remove(object);
    texts_.Remove(object);
}

}  // namespace engine
