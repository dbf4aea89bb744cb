#include "engine/window/scene_drawer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/window/internal/gl_program.h"

namespace engine::window {
namespace {

using internal::GpuCache;
using internal::GpuMesh;

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform float uExtrude;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vec3 n = normalize(transpose(inverse(mat3(uModel))) * aNormal);
    world.xyz += n * uExtrude;
    vWorld = world.xyz;
    vNormal = n;
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProj * world;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform int uHasTex;
uniform vec4 uTexST;
uniform int uLit;
uniform int uLightCount;
uniform vec4 uLightPos[4];
uniform vec4 uLightColor[4];
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform float uGloss;
out vec4 fragColor;
void main() {
    vec4 c = uColor * vColor;
    if (uHasTex == 1) c *= texture(uTex, vUv * uTexST.xy + uTexST.zw);
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        vec3 toEye = normalize(uEye - vWorld);
        // Sky above, ground below: surfaces facing up get more of the ambient.
        vec3 light = uAmbient * (0.8 + 0.3 * n.y);
        vec3 specular = vec3(0.0);
        for (int i = 0; i < uLightCount; ++i) {
            vec3 toLight;
            float fade = 1.0;
            if (uLightPos[i].w == 0.0) {
                toLight = uLightPos[i].xyz;
            } else {
                vec3 d = uLightPos[i].xyz - vWorld;
                float dist = length(d);
                toLight = d / max(dist, 1e-4);
                fade = clamp(1.0 - dist / max(uLightColor[i].a, 1e-4), 0.0, 1.0);
                fade *= fade;
            }
            float facing = max(dot(n, toLight), 0.0);
            light += uLightColor[i].rgb * facing * fade;
            if (uGloss > 0.0 && facing > 0.0) {
                vec3 h = normalize(toLight + toEye);
                specular += uLightColor[i].rgb * pow(max(dot(n, h), 0.0), 12.0 + 160.0 * uGloss) * uGloss * fade;
            }
        }
        c.rgb = c.rgb * light + specular;
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

constexpr int kMaxLights = 4;

bool IsUnlitShader(const std::string& shader) {
    return shader == "Particles" || shader == "Lights" || shader.starts_with("Unlit") || shader == "Sprites";
}

bool IsTransparent(const Material* m) {
    if (!m) return false;
    if (m->shader == "Particles" || m->shader.find("Transparent") != std::string::npos ||
        m->shader.find("Fade") != std::string::npos)
        return true;
    return m->HasProperty("_Color") && m->color().a < 0.999f;
}

bool WantsOutline(const Material* m) {
    if (!m) return false;
    if (m->HasProperty("_Outline")) return m->GetFloat("_Outline") > 0;
    return m->shader == "Toon" || m->shader.find("Outline") != std::string::npos;
}

GLint Uniform(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

void SetMat4(GLuint program, const char* name, const Mat4& m) {
    glUniformMatrix4fv(Uniform(program, name), 1, GL_FALSE, m.m);
}

Vec3 TransformPoint(const Mat4& m, Vec3 p) {
    Vec4 r = m * Vec4(p, 1);
    return {r.x, r.y, r.z};
}

// A round puff, bright in the middle and fading out, for particles without a texture.
std::vector<Color32> SoftSpritePixels(int size) {
    std::vector<Color32> px(static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
            float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
            float a = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            px[static_cast<std::size_t>(y * size + x)] = Color32(255, 255, 255, static_cast<std::uint8_t>(a * a * 255));
        }
    return px;
}

}  // namespace

Mat4 CameraViewMatrix(const Camera& camera) {
    // The engine looks down +z; OpenGL down -z.
    return Mat4::Scale({1, 1, -1}) * camera.transform().worldToLocalMatrix();
}

Mat4 CameraProjectionMatrix(const Camera& camera, float aspect) {
    const float zNear = std::max(camera.nearClipPlane, 0.001f);
    const float zFar = std::max(camera.farClipPlane, zNear + 0.01f);
    if (camera.orthographic) {
        const float h = camera.orthographicSize;
        return Mat4::Ortho(-h * aspect, h * aspect, -h, h, zNear, zFar);
    }
    return Mat4::Perspective(camera.fieldOfView, aspect, zNear, zFar);
}

SceneDrawer::SceneDrawer(GpuCache& cache) : cache_(cache) {}

SceneDrawer::~SceneDrawer() {
    if (program_) glDeleteProgram(program_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteBuffers(1, &quadVbo_);
    glDeleteTextures(1, &softSprite_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &fboColor_);
    glDeleteRenderbuffers(1, &fboDepth_);
}

bool SceneDrawer::Init() {
    program_ = internal::BuildProgram(kVertexShader, kFragmentShader);
    if (!program_) return false;
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    GpuCache::DescribeLayout();
    glBindVertexArray(0);

    constexpr int kSprite = 32;
    std::vector<Color32> px = SoftSpritePixels(kSprite);
    glGenTextures(1, &softSprite_);
    glBindTexture(GL_TEXTURE_2D, softSprite_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSprite, kSprite, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void SceneDrawer::Draw(int width, int height, int qualityLevel, const std::vector<Camera*>& requested) {
    stats_ = {};
    labels_.clear();
    if (!program_ || width < 1 || height < 1) return;
    glUseProgram(program_);
    glUniform1i(Uniform(program_, "uTex"), 0);

    std::vector<Camera*> screen;
    std::vector<Camera*> offscreen;
    for (Camera* c : RenderSystem::Get().ActiveCameras())
        (c->targetTexture.empty() ? screen : offscreen).push_back(c);
    for (Camera* c : requested)
        if (std::find(offscreen.begin(), offscreen.end(), c) == offscreen.end()) offscreen.push_back(c);

    for (Camera* c : offscreen) DrawToTexture(*c, qualityLevel);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    if (screen.empty()) {
        // The engine shows black when no camera draws to the screen.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* c : screen) {
        if (!c->GetTargetTexture()) DrawCamera(*c, width, height, qualityLevel, true);
    }
    glUseProgram(0);
    glBindVertexArray(0);
}

void SceneDrawer::DrawToTexture(Camera& camera, int qualityLevel) {
    auto rt = camera.GetTargetTexture();
    if (!rt) return;
    if (!rt->IsCreated() && !rt->Create()) return;
    const int w = rt->width(), h = rt->height();
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenTextures(1, &fboColor_);
        glGenRenderbuffers(1, &fboDepth_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (w != fboWidth_ || h != fboHeight_) {
        glBindTexture(GL_TEXTURE_2D, fboColor_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fboColor_, 0);
        glBindRenderbuffer(GL_RENDERBUFFER, fboDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fboDepth_);
        fboWidth_ = w;
        fboHeight_ = h;
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("Render texture \"" + rt->name + "\": the backend cannot draw into it");
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    glViewport(0, 0, w, h);
    DrawCamera(camera, w, h, qualityLevel, false);
    std::span<Color32> out = rt->mutablePixels();
    if (out.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneDrawer::BindMaterial(const Material* m, bool lit) {
    Color c = m && m->HasProperty("_Color") ? m->color() : Color::white;
    glUniform4f(Uniform(program_, "uColor"), c.r, c.g, c.b, c.a);
    GLuint tex = m ? cache_.Texture(m->mainTexture()) : 0;
    glUniform1i(Uniform(program_, "uHasTex"), tex ? 1 : 0);
    if (tex) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        Vec2 s = m->mainTextureScale(), o = m->mainTextureOffset();
        glUniform4f(Uniform(program_, "uTexST"), s.x, s.y, o.x, o.y);
    }
    glUniform1i(Uniform(program_, "uLit"), lit && !(m && IsUnlitShader(m->shader)) ? 1 : 0);
    float gloss = 0;
    if (m)
        for (const char* name : {"_Glossiness", "_BaseSmoothness", "_Shine"})
            if (m->HasProperty(name)) gloss = std::max(gloss, m->GetFloat(name));
    glUniform1f(Uniform(program_, "uGloss"), std::clamp(gloss, 0.0f, 1.0f));
}

void SceneDrawer::DrawSky(const Mat4& viewProj, const Camera& camera) {
    // A gradient from a pale horizon to a deep zenith, placed by where the horizon
    // falls on screen, so it tilts and moves with the camera.
    Vec3 fwd = camera.transform().forward();
    Vec3 flat{fwd.x, 0, fwd.z};
    if (flat.magnitude() < 1e-3f) flat = {0, 0, 1};
    const Vec4 clip = viewProj * Vec4(camera.transform().position() + flat.normalized() * 1000.0f, 1);
    const float horizon = clip.w > 1e-4f ? std::clamp(clip.y / clip.w, -1.5f, 1.5f) : -1.0f;
    const Color zenith{0.22f, 0.42f, 0.75f, 1}, pale{0.74f, 0.84f, 0.93f, 1}, haze{0.62f, 0.66f, 0.7f, 1};
    struct Band {
        float y0, y1;
        Color c0, c1;
    } bands[] = {{-1.5f, horizon, haze, haze},
                 {horizon, horizon + 0.35f, pale, Color::Lerp(pale, zenith, 0.45f)},
                 {horizon + 0.35f, std::max(horizon + 0.35f, 1.0f) + 0.01f, Color::Lerp(pale, zenith, 0.45f), zenith}};
    std::vector<GpuCache::Vertex> verts;
    for (const Band& b : bands) {
        const float xs[2] = {-1, 1};
        const float ys[2] = {b.y0, b.y1};
        const Color cs[2] = {b.c0, b.c1};
        for (int k : {0, 1, 3, 0, 3, 2}) {
            GpuCache::Vertex v{};
            v.position[0] = xs[k & 1], v.position[1] = ys[k >> 1], v.position[2] = 0.9999f;
            v.normal[1] = 1;
            const Color c = cs[k >> 1];
            v.color[0] = c.r, v.color[1] = c.g, v.color[2] = c.b, v.color[3] = 1;
            verts.push_back(v);
        }
    }
    SetMat4(program_, "uModel", Mat4::identity);
    SetMat4(program_, "uViewProj", Mat4::identity);
    glUniform1f(Uniform(program_, "uExtrude"), 0);
    glUniform4f(Uniform(program_, "uColor"), 1, 1, 1, 1);
    glUniform1i(Uniform(program_, "uHasTex"), 0);
    glUniform1i(Uniform(program_, "uLit"), 0);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(GpuCache::Vertex)), verts.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
    glDepthMask(GL_TRUE);
}

void SceneDrawer::DrawCamera(Camera& camera, int width, int height, int qualityLevel, bool toScreen) {
    ++stats_.cameras;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Mat4 viewProj = CameraProjectionMatrix(camera, aspect) * CameraViewMatrix(camera);

    switch (camera.clearFlags) {
        case CameraClearFlags::Skybox:
            glClearColor(0.52f, 0.66f, 0.84f, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            glUseProgram(program_);
            DrawSky(viewProj, camera);
            break;
        case CameraClearFlags::SolidColor: {
            Color b = camera.backgroundColor;
            glClearColor(b.r, b.g, b.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }

    glUseProgram(program_);
    SetMat4(program_, "uViewProj", viewProj);
    glUniform1f(Uniform(program_, "uExtrude"), 0);

    // Lights.
    int n = 0;
    Vec4 pos[kMaxLights], col[kMaxLights];
    for (Light* l : RenderSystem::Get().ActiveLights()) {
        if (n == kMaxLights) break;
        if (!(camera.cullingMask & (1 << (l->gameObject().layer & 31)))) continue;
        const Transform& t = l->transform();
        if (l->type == LightType::Directional) pos[n] = Vec4(t.forward() * -1.0f, 0);
        else pos[n] = Vec4(t.position(), 1);
        col[n] = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, l->range};
        ++n;
    }
    glUniform1i(Uniform(program_, "uLightCount"), n);
    if (n) {
        glUniform4fv(Uniform(program_, "uLightPos"), n, &pos[0].x);
        glUniform4fv(Uniform(program_, "uLightColor"), n, &col[0].x);
    }
    const float ambient = n ? 0.38f : 0.8f;
    glUniform3f(Uniform(program_, "uAmbient"), ambient, ambient, ambient * 1.06f);
    const Vec3 eye = camera.transform().position();
    glUniform3f(Uniform(program_, "uEye"), eye.x, eye.y, eye.z);

    const bool lit = qualityLevel >= 2;
    const bool outlines = qualityLevel >= 3;
    const Vec3 camPos = camera.transform().position();
    const Vec3 camFwd = camera.transform().forward();

    struct Pass {
        const GpuMesh* gpu;
        int subMesh;
        const Material* material;
        Mat4 model;
        float distance;
    };
    std::vector<Pass> opaque, transparent;
    std::vector<RenderItem> items = RenderSystem::Get().CollectRenderItems();
    for (const RenderItem& item : items) {
        if (!item.mesh || item.mesh->vertexCount() == 0) continue;
        const int layer = item.layer & 31;
        if (!(camera.cullingMask & (1 << layer))) continue;
        const Vec3 centre = item.mesh->bounds().Transformed(item.localToWorld).center;
        const Vec3 offset = centre - camPos;
        const float along = Vec3::Dot(offset, camFwd);
        if (static_cast<std::size_t>(layer) < camera.layerCullDistances.size() &&
            camera.layerCullDistances[static_cast<std::size_t>(layer)] > 0) {
            float d = camera.layerCullSpherical ? offset.magnitude() : along;
            if (d > camera.layerCullDistances[static_cast<std::size_t>(layer)]) continue;
        }
        const GpuMesh& gpu = cache_.Mesh(item.mesh);
        for (int s = 0; s < static_cast<int>(gpu.subMeshes.size()); ++s) {
            if (gpu.subMeshes[static_cast<std::size_t>(s)].count == 0) continue;
            if (static_cast<std::size_t>(s) >= item.materials.size()) break;   // no material: not drawn
            const Material* m = item.materials[static_cast<std::size_t>(s)].get();
            if (!m) continue;
            (IsTransparent(m) || gpu.vertexAlpha ? transparent : opaque)
                .push_back({&gpu, s, m, item.localToWorld, along});
        }
    }
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Pass& a, const Pass& b) { return a.distance > b.distance; });

    auto drawOne = [&](const Pass& d) {
        const GpuMesh::Range& r = d.gpu->subMeshes[static_cast<std::size_t>(d.subMesh)];
        SetMat4(program_, "uModel", d.model);
        glBindVertexArray(d.gpu->vao);
        glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(r.offset));
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    for (const Pass& d : opaque) {
        BindMaterial(d.material, lit);
        drawOne(d);
        ++stats_.meshDraws;
    }
    if (outlines) {
        // The hull: back faces pushed out along the normals, in the outline colour.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glUniform1i(Uniform(program_, "uHasTex"), 0);
        glUniform1i(Uniform(program_, "uLit"), 0);
        for (const Pass& d : opaque) {
            if (!WantsOutline(d.material)) continue;
            Color oc = d.material->HasProperty("_OutlineColor") ? d.material->GetColor("_OutlineColor") : Color::black;
            float width = d.material->HasProperty("_OutlineWidth") ? d.material->GetFloat("_OutlineWidth") : 0.03f;
            glUniform4f(Uniform(program_, "uColor"), oc.r, oc.g, oc.b, 1);
            glUniform1f(Uniform(program_, "uExtrude"), width);
            drawOne(d);
            ++stats_.outlineDraws;
        }
        glUniform1f(Uniform(program_, "uExtrude"), 0);
        glDisable(GL_CULL_FACE);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Pass& d : transparent) {
        BindMaterial(d.material, lit);
        drawOne(d);
        ++stats_.meshDraws;
    }
    DrawParticles(viewProj, camera.transform().right(), camera.transform().up(), qualityLevel, lit);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    if (toScreen) CollectLabels(camera, viewProj, width, height);
}

void SceneDrawer::DrawParticles(const Mat4& viewProj, Vec3 right, Vec3 up, int qualityLevel, bool lit) {
    std::vector<GpuCache::Vertex> verts;
    SetMat4(program_, "uModel", Mat4::identity);
    SetMat4(program_, "uViewProj", viewProj);
    glUniform1f(Uniform(program_, "uGloss"), 0);
    // Lit particles (smoke, dust) take the light as a cloud does, brightest on top;
    // flames and sparks glow on their own.
    const Vec3 cloudNormal = (Vec3::up * 0.8f + Vec3::Cross(up, right).normalized() * 0.45f).normalized();
    // Blended quads cost fill rate, which software drawing has little of: past a budget
    // per system an even share of its particles is drawn, so a thick cloud stays a cloud.
    const std::size_t budget = qualityLevel < 2 ? 40 : qualityLevel < 4 ? 90 : 400;
    for (ParticleSystem* ps : RenderSystem::Get().ActiveParticleSystems()) {
        std::span<const Particle> particles = ps->particles();
        if (particles.empty()) continue;
        const std::size_t step = std::max<std::size_t>(qualityLevel < 2 ? 2 : 1, (particles.size() + budget - 1) / budget);
        std::shared_ptr<Material> m = ps->GetMaterial();
        const bool litHere = lit && m && !IsUnlitShader(m->shader);
        glUniform1i(Uniform(program_, "uLit"), litHere ? 1 : 0);
        const bool local = ps->simulationSpace == ParticleSimulationSpace::Local;
        const Mat4 toWorld = local ? ps->transform().localToWorldMatrix() : Mat4::identity;
        verts.clear();
        for (std::size_t i = 0; i < particles.size(); i += step) {
            const Particle& p = particles[i];
            Vec3 c = local ? TransformPoint(toWorld, p.position) : p.position;
            Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            const Vec3 corner[4] = {c - r - u, c + r - u, c + r + u, c - r + u};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k : {0, 1, 2, 0, 2, 3}) {
                GpuCache::Vertex v{};
                v.position[0] = corner[k].x, v.position[1] = corner[k].y, v.position[2] = corner[k].z;
                v.normal[0] = cloudNormal.x, v.normal[1] = cloudNormal.y, v.normal[2] = cloudNormal.z;
                v.color[0] = p.color.r, v.color[1] = p.color.g, v.color[2] = p.color.b, v.color[3] = p.color.a;
                v.uv[0] = uv[k][0], v.uv[1] = uv[k][1];
                verts.push_back(v);
            }
            ++stats_.particles;
        }
        Color mc = m && m->HasProperty("_Color") ? m->color() : Color::white;
        glUniform4f(Uniform(program_, "uColor"), mc.r, mc.g, mc.b, mc.a);
        GLuint tex = m ? cache_.Texture(m->mainTexture()) : 0;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex ? tex : softSprite_);
        glUniform1i(Uniform(program_, "uHasTex"), 1);
        glUniform4f(Uniform(program_, "uTexST"), 1, 1, 0, 0);
        glBindVertexArray(quadVao_);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(GpuCache::Vertex)), verts.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
    }
}

void SceneDrawer::CollectLabels(Camera& camera, const Mat4& viewProj, int width, int height) {
    const float tanHalf = std::tan(camera.fieldOfView * 0.5f * 3.14159265f / 180.0f);
    for (TextMesh* t : RenderSystem::Get().ActiveTexts()) {
        if (t->text.empty() || !(camera.cullingMask & (1 << (t->gameObject().layer & 31)))) continue;
        Vec3 world = t->transform().position();
        Vec4 clip = viewProj * Vec4(world, 1);
        if (clip.w <= 0.001f) continue;   // behind the camera
        const float nx = clip.x / clip.w, ny = clip.y / clip.w;
        if (nx < -1.5f || nx > 1.5f || ny < -1.5f || ny > 1.5f) continue;
        // One em is characterSize metres at font size 10.
        const float metres = t->characterSize * t->EffectiveFontSize() / 10.0f * t->transform().lossyScale().y;
        const float pxPerMetre = camera.orthographic ? static_cast<float>(height) / (2 * camera.orthographicSize)
                                                     : static_cast<float>(height) / (2 * tanHalf * clip.w);
        ScreenLabel label;
        label.text = t->text;
        label.position = {(nx * 0.5f + 0.5f) * static_cast<float>(width), (0.5f - ny * 0.5f) * static_cast<float>(height)};
        label.pixelSize = metres * pxPerMetre;
        label.color = t->color;
        label.alignment = t->alignment;
        if (label.pixelSize >= 2) labels_.push_back(std::move(label));
    }
}

}  // namespace engine::window
