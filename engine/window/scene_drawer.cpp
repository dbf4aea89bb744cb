/*
 * Renders the active cameras with OpenGL, those with a target texture first and the screen's
 * afterwards. For each camera, DrawCamera gathers lights and visible meshes into sorted passes,
 * then draws opaque surfaces, outlines, sky, texts, see-through meshes and particles in that
 * order. Two cached values, current_ and bound_, remember the program and material in use to save
 * state changes, so code that sets uniforms directly has to clear bound_. Texts and particles
 * share one CPU vertex vector and one streamed buffer. Init has to succeed before Draw, and
 * everything here needs a current GL context.
 */
#include "engine/window/scene_drawer.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"
#include "engine/render/text_mesh.h"
#include "engine/window/internal/gl_program.h"

namespace engine::window {
namespace {

using internal::GpuCache;
using internal::GpuMesh;

// Shared by the opaque and blended programs. The extrusion is added after the model transform, so
// uExtrude is in world units and an object's scale doesn't change an outline's width; ordinary
// draws rely on it being 0.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform float uExtrude;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec2 vUv;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vec3 n = normalize(uNormalMatrix * aNormal);
    world.xyz += n * uExtrude;
    vWorld = world.xyz;
    vNormal = n;
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProj * world;
}
)";

// Built twice: without the discard for the opaque pass, so the rasteriser can
// test depth before shading; with it for blended geometry.
constexpr const char* kFragmentShader = R"(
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
#ifdef BLENDED
    if (c.a <= 0.002) discard;
#endif
    fragColor = c;
}
)";


// Particles and glyphs: colour and texture alone, with the fewest inputs to
// interpolate, as their blended quads are most of what software drawing fills.
constexpr const char* kSpriteVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// The texture is sampled unconditionally, with no uHasTex switch, so a sprite draw needs a real
// texture bound; particles without one get softSprite_.
constexpr const char* kSpriteFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
    vec4 c = uColor * vColor * texture(uTex, vUv);
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

// Has to match the size of uLightPos and uLightColor in the fragment shader.
constexpr int kMaxLights = 4;

bool IsUnlitShader(const std::string& shader) {
    return shader == "Particles" || shader == "Lights" || shader.starts_with("Unlit") || shader == "Sprites";
}

// Decides which pass a surface goes to. Besides the shader's name, a _Color alpha below 0.999 is
// enough, so an otherwise opaque material that is faded out moves to the blended pass by itself.
bool IsTransparent(const Material* m) {
    if (!m) return false;
    if (m->shader == "Particles" || m->shader.find("Transparent") != std::string::npos ||
        m->shader.find("Fade") != std::string::npos)
        return true;
    return m->HasProperty("_Color") && m->color().a < 0.999f;
}

// An _Outline property, when present, overrides the shader's name: a "Toon" material with _Outline
// at 0 gets no outline.
bool WantsOutline(const Material* m) {
    if (!m) return false;
    if (m->HasProperty("_Outline")) return m->GetFloat("_Outline") > 0;
    return m->shader == "Toon" || m->shader.find("Outline") != std::string::npos;
}

// Drops w without dividing by it, so this suits affine matrices, not projections.
Vec3 TransformPoint(const Mat4& m, Vec3 p) {
    Vec4 r = m * Vec4(p, 1);
    return {r.x, r.y, r.z};
}

// The inverse transpose of the model's 3x3, which carries normals; column-major.
void NormalMatrix(const Mat4& model, float out[9]) {
    Mat4 inv = model.inverse();
    if (inv == Mat4::zero) inv = Mat4::identity;   // a flattened object: its normals as they are
    // The matrix is stored by columns, so reading inv with row and column swapped does the
    // transpose. Without the inverse transpose, normals on unevenly scaled objects would lean off
    // their surfaces.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) out[c * 3 + r] = inv.m[r * 4 + c];
}

// The six planes of a view-projection's frustum (a, b, c, d with inside >= 0).
struct Frustum {
    Vec4 plane[6];
    // A point is inside when -w <= x <= w in clip space, and likewise for y and z. Each inequality
    // is a sum or difference of matrix rows: x >= -w becomes r3 + r0. The planes aren't
    // normalised, as Sees only needs the sign.
    explicit Frustum(const Mat4& vp) {
        const Vec4 r0 = vp.GetRow(0), r1 = vp.GetRow(1), r2 = vp.GetRow(2), r3 = vp.GetRow(3);
        plane[0] = r3 + r0, plane[1] = r3 - r0, plane[2] = r3 + r1;
        plane[3] = r3 - r1, plane[4] = r3 + r2, plane[5] = r3 - r2;
    }
    // reach is the box's half-size measured along the plane's normal, so the test asks whether
    // even the nearest corner is outside. For the plane x + 1 >= 0, a box centred at x = -3 with
    // extent 1 gives -1 and is rejected; with extent 2.5 it gives 0.5 and passes. A box outside
    // near a frustum corner can still pass, which costs a draw but loses nothing visible.
    bool Sees(const Bounds& b) const {
        for (const Vec4& p : plane) {
            const float reach = std::fabs(p.x) * b.extents.x + std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
            if (p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w + reach < 0) return false;
        }
        return true;
    }
};

// A round puff, bright in the middle and fading out, for particles without a texture.
std::vector<Color32> SoftSpritePixels(int size) {
    std::vector<Color32> px(static_cast<std::size_t>(size * size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Texel centres are mapped to -1..1; at size 32 the first lies at -0.96875, so the
            // puff is symmetric.
            float dx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
            float dy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
            // Opacity falls to 0 at the inscribed circle, and the clamp keeps the corners clear.
            // Squaring softens the rim. The texels stay white, so the particle's own colour does
            // the tinting.
            float a = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            px[static_cast<std::size_t>(y * size + x)] = Color32(255, 255, 255, static_cast<std::uint8_t>(a * a * 255));
        }
    return px;
}

internal::Vertex MakeVertex(Vec3 p, Vec3 n, Color c, float u, float v) {
    return {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {c.r, c.g, c.b, c.a}, {u, v}};
}

// The next code point of UTF-8 text; a broken sequence reads as one '?'.
unsigned NextCodePoint(const std::string& s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80) return b;
    // Counts the continuation bytes from the lead byte; -1 marks a byte that can't start a
    // character. For C3 A9, extra is 1, the mask 0x1F leaves 3, and (3 << 6) | 0x29 gives 0xE9,
    // "é".
    const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) > s.size()) return '?';
    unsigned c = b & (0x3Fu >> extra);
    for (int k = 0; k < extra; ++k) {
        const auto n = static_cast<unsigned char>(s[i]);
        // The offending byte isn't consumed, so the character after a cut sequence survives: C3 41
        // reads as '?' and then 'A'.
        if ((n & 0xC0) != 0x80) return '?';
        c = (c << 6) | (n & 0x3F);
        ++i;
    }
    return c;
}

}  // namespace

Mat4 CameraViewMatrix(const Camera& camera) {
    // The engine looks down +z; OpenGL down -z.
    return Mat4::Scale({1, 1, -1}) * camera.transform().worldToLocalMatrix();
}

Mat4 CameraProjectionMatrix(const Camera& camera, float aspect) {
    // A near plane of 0 or a far plane not beyond it would make the projection divide by zero. A
    // near of 5 with a far of 2 becomes 5 to 5.01.
    const float zNear = std::max(camera.nearClipPlane, 0.001f);
    const float zFar = std::max(camera.farClipPlane, zNear + 0.01f);
    if (camera.orthographic) {
        // orthographicSize is half the height of the view; the width follows from the aspect.
        const float h = camera.orthographicSize;
        return Mat4::Ortho(-h * aspect, h * aspect, -h, h, zNear, zFar);
    }
    return Mat4::Perspective(camera.fieldOfView, aspect, zNear, zFar);
}

SceneDrawer::SceneDrawer(GpuCache& cache) : cache_(cache) {}

// The GL context has to be current still. Deleting name 0 is ignored by GL, so a drawer whose Init
// failed or that drew no texture can go through here too.
SceneDrawer::~SceneDrawer() {
    if (opaque_.id) glDeleteProgram(opaque_.id);
    if (blended_.id) glDeleteProgram(blended_.id);
    if (sprite_.id) glDeleteProgram(sprite_.id);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteBuffers(1, &quadVbo_);
    glDeleteTextures(1, &softSprite_);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteTextures(1, &fboColor_);
    glDeleteRenderbuffers(1, &fboDepth_);
}

bool SceneDrawer::Init() {
    // GLSL wants #version ahead of everything but comments and blanks, and the define has to
    // precede the #ifdef, so both are put before the shared fragment source here.
    const std::string opaque = std::string("#version 330 core\n") + kFragmentShader;
    const std::string blended = std::string("#version 330 core\n#define BLENDED\n") + kFragmentShader;
    for (auto [program, source] : {std::pair{&opaque_, &opaque}, std::pair{&blended_, &blended}}) {
        program->id = internal::BuildProgram(kVertexShader, source->c_str());
        if (!program->id) return false;
        const GLuint id = program->id;
        Uniforms& u = program->u;
        // A uniform the linker dropped gets location -1, and setting that is silently ignored, so
        // both programs can be handled alike.
        u.model = glGetUniformLocation(id, "uModel");
        u.normalMatrix = glGetUniformLocation(id, "uNormalMatrix");
        u.viewProj = glGetUniformLocation(id, "uViewProj");
        u.extrude = glGetUniformLocation(id, "uExtrude");
        u.color = glGetUniformLocation(id, "uColor");
        u.tex = glGetUniformLocation(id, "uTex");
        u.hasTex = glGetUniformLocation(id, "uHasTex");
        u.texST = glGetUniformLocation(id, "uTexST");
        u.lit = glGetUniformLocation(id, "uLit");
        u.lightCount = glGetUniformLocation(id, "uLightCount");
        u.lightPos = glGetUniformLocation(id, "uLightPos");
        u.lightColor = glGetUniformLocation(id, "uLightColor");
        u.ambient = glGetUniformLocation(id, "uAmbient");
        u.eye = glGetUniformLocation(id, "uEye");
        u.gloss = glGetUniformLocation(id, "uGloss");
        glUseProgram(id);
        // Samplers read texture unit 0. glUniform writes to the program in use, hence the
        // glUseProgram before it.
        glUniform1i(u.tex, 0);
    }
    sprite_.id = internal::BuildProgram(kSpriteVertexShader, kSpriteFragmentShader);
    if (!sprite_.id) return false;
    // The three uniforms the sprite shaders have; the other locations aren't looked up, so
    // SetCamera and BindMaterial aren't for this program.
    sprite_.u.viewProj = glGetUniformLocation(sprite_.id, "uViewProj");
    sprite_.u.color = glGetUniformLocation(sprite_.id, "uColor");
    sprite_.u.tex = glGetUniformLocation(sprite_.id, "uTex");
    glUseProgram(sprite_.id);
    glUniform1i(sprite_.u.tex, 0);
    glUseProgram(0);
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glBindVertexArray(quadVao_);
    // Attribute pointers remember the buffer bound when they are set, so the buffer is bound
    // before the layout is described. DrawStream later refills this same buffer.
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    GpuCache::DescribeLayout();
    glBindVertexArray(0);

    constexpr int kSprite = 32;
    std::vector<Color32> px = SoftSpritePixels(kSprite);
    glGenTextures(1, &softSprite_);
    glBindTexture(GL_TEXTURE_2D, softSprite_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSprite, kSprite, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // The texture has a single level; GL's default minifying filter expects mipmaps and would
    // leave it incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

// Without an atlas the font is dropped too, which turns DrawTexts off. The pointer is kept, so the
// font has to outlive its use here, and the glyph coordinates have to belong to this atlas.
void SceneDrawer::SetFont(const ImFont* font, unsigned atlasTexture) {
    font_ = atlasTexture ? font : nullptr;
    fontTexture_ = atlasTexture;
}

void SceneDrawer::Draw(int width, int height, int qualityLevel, const std::vector<Camera*>& requested) {
    stats_ = {};
    if (!opaque_.id || width < 1 || height < 1) return;

    // Cameras are split by targetTexture. Requested ones join the offscreen list unless they are
    // in it already, so one that is both active and requested is drawn once.
    std::vector<Camera*> screen;
    std::vector<Camera*> offscreen;
    for (Camera* c : RenderSystem::Get().ActiveCameras())
        (c->targetTexture.empty() ? screen : offscreen).push_back(c);
    for (Camera* c : requested)
        if (std::find(offscreen.begin(), offscreen.end(), c) == offscreen.end()) offscreen.push_back(c);

    // Textures come first, so that surfaces showing them on screen have this frame's picture to
    // sample rather than the last one.
    for (Camera* c : offscreen) DrawToTexture(*c, qualityLevel);

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    if (screen.empty()) {
        // The engine shows black when no camera draws to the screen.
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    for (Camera* c : screen) {
        // A camera can hold a texture object although its targetTexture is empty; such a camera
        // stays off the screen and is drawn just when requested.
        if (!c->GetTargetTexture()) DrawCamera(*c, width, height, qualityLevel);
    }
    // Other GL code may change the program between frames. Clearing current_ makes the first Use
    // of the next frame set it again and forget the bound material with it.
    glUseProgram(0);
    current_ = nullptr;
    glBindVertexArray(0);
}

// Draws into one framebuffer shared by these cameras, then copies the picture back into the
// texture's CPU pixels. A camera without a target, or whose texture can't be created, is skipped.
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
    // Storage is made again when the size differs from the last camera's, so targets of equal size
    // reuse it, while alternating sizes reallocate each time.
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
    DrawCamera(camera, w, h, qualityLevel);
    std::span<Color32> out = rt->mutablePixels();
    // glReadPixels writes w * h pixels whatever the span's length, so a mismatch has to be caught
    // first. The rows arrive bottom to top, and the call waits until the GPU has finished drawing.
    if (out.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Uniforms belong to a program, so the material values set for the previous one say nothing about
// this one; clearing bound_ makes the next BindMaterial set them again.
void SceneDrawer::Use(const Program& program) {
    if (current_ == &program) return;
    glUseProgram(program.id);
    current_ = &program;
    bound_ = nullptr;
}

// Leaves p in use. These values hold for the whole camera, so per-object code sets just the model,
// normals and material. The fourth component of a light's colour carries its range.
void SceneDrawer::SetCamera(const Program& p, const Mat4& viewProj, const Lighting& lights, Vec3 eye) {
    Use(p);
    glUniformMatrix4fv(p.u.viewProj, 1, GL_FALSE, viewProj.m);
    glUniform1f(p.u.extrude, 0);
    glUniform1i(p.u.lightCount, lights.count);
    if (lights.count) {
        glUniform4fv(p.u.lightPos, lights.count, &lights.position[0].x);
        glUniform4fv(p.u.lightColor, lights.count, &lights.color[0].x);
    }
    glUniform3f(p.u.ambient, lights.ambient.x, lights.ambient.y, lights.ambient.z);
    glUniform3f(p.u.eye, eye.x, eye.y, eye.z);
}

void SceneDrawer::BindMaterial(const Material* m, bool lit) {
    // Passes with the same material in a row skip the work. A null material is set every time,
    // since null also means that nothing is known to be bound. lit isn't compared, which works
    // because quality stays the same during a Draw.
    if (m && m == bound_) return;
    bound_ = m;
    const Uniforms& u = current_->u;
    Color c = m && m->HasProperty("_Color") ? m->color() : Color::white;
    glUniform4f(u.color, c.r, c.g, c.b, c.a);
    GLuint tex = m ? cache_.Texture(m->mainTexture()) : 0;
    glUniform1i(u.hasTex, tex ? 1 : 0);
    if (tex) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        Vec2 s = m->mainTextureScale(), o = m->mainTextureOffset();
        // Left as it was when there is no texture, since the shader then doesn't read it.
        glUniform4f(u.texST, s.x, s.y, o.x, o.y);
    }
    glUniform1i(u.lit, lit && !(m && IsUnlitShader(m->shader)) ? 1 : 0);
    // The highest of the gloss properties present wins. It sets both the strength and the
    // tightness of the highlight: 0.5 gives an exponent of 12 + 80 = 92, and 0 skips the
    // highlight.
    float gloss = 0;
    if (m)
        for (const char* name : {"_Glossiness", "_BaseSmoothness", "_Shine"})
            if (m->HasProperty(name)) gloss = std::max(gloss, m->GetFloat(name));
    glUniform1f(u.gloss, std::clamp(gloss, 0.0f, 1.0f));
}

// Uploads and leaves the vertex array bound; the caller issues the draw. GL copies the data, so
// the vector can be refilled straight away.
void SceneDrawer::DrawStream(const void* vertices, std::size_t count) {
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    // Fresh storage each time: refilling a buffer that queued draws still read
    // would make the driver wait for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(internal::Vertex)), vertices, GL_STREAM_DRAW);
}

void SceneDrawer::DrawSky(const Camera& camera, const Mat4& viewProj) {
    // A gradient from a pale horizon to a deep zenith, placed by where the horizon
    // falls on screen, so it tilts and moves with the camera. Drawn after the opaque
    // pass at the far plane, it only fills what nothing else covers.
    Vec3 fwd = camera.transform().forward();
    // The view direction laid flat on the ground. Looking straight up or down leaves nothing to
    // normalise, so a fixed direction is used.
    Vec3 flat{fwd.x, 0, fwd.z};
    if (flat.magnitude() < 1e-3f) flat = {0, 0, 1};
    // A point far ahead at eye height lands on the horizon; its y / w is the horizon's screen
    // height, 0 for a level camera. A point behind the camera has no usable height, and -1 puts
    // the horizon at the bottom edge.
    const Vec4 clip = viewProj * Vec4(camera.transform().position() + flat.normalized() * 1000.0f, 1);
    const float horizon = clip.w > 1e-4f ? std::clamp(clip.y / clip.w, -1.5f, 1.5f) : -1.0f;
    const Color zenith{0.22f, 0.42f, 0.75f, 1}, pale{0.74f, 0.84f, 0.93f, 1}, haze{0.62f, 0.66f, 0.7f, 1};
    struct Band {
        float y0, y1;
        Color c0, c1;
    } bands[] = {{-1.5f, horizon, haze, haze},
                 {horizon, horizon + 0.35f, pale, Color::Lerp(pale, zenith, 0.45f)},
                 {horizon + 0.35f, std::max(horizon + 0.35f, 1.0f) + 0.01f, Color::Lerp(pale, zenith, 0.45f), zenith}};
    // Three bands of two triangles each; another band needs six more places. With the horizon at 0
    // they cover -1.5 to 0, 0 to 0.35 and 0.35 to 1.01, so the screen's -1..1 is filled. In the
    // index k, the low bit picks x and the next one y.
    internal::Vertex verts[18];
    int n = 0;
    for (const Band& b : bands) {
        const float xs[2] = {-1, 1};
        const float ys[2] = {b.y0, b.y1};
        const Color cs[2] = {b.c0, b.c1};
        for (int k : {0, 1, 3, 0, 3, 2})
            verts[n++] = MakeVertex({xs[k & 1], ys[k >> 1], 0.999999f}, Vec3::up, cs[k >> 1], 0, 0);
    }
    // Needs opaque_ in use. With identity matrices the vertices are clip coordinates already, and
    // their z of 0.999999 lies just inside the far plane.
    const Uniforms& u = current_->u;
    glUniformMatrix4fv(u.model, 1, GL_FALSE, Mat4::identity.m);
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, Mat4::identity.m);
    glUniform4f(u.color, 1, 1, 1, 1);
    glUniform1i(u.hasTex, 0);
    glUniform1i(u.lit, 0);
    // Colour, texture and lighting flags were overwritten directly, so the cached material no
    // longer holds.
    bound_ = nullptr;
    glDepthMask(GL_FALSE);
    DrawStream(verts, static_cast<std::size_t>(n));
    glDrawArrays(GL_TRIANGLES, 0, n);
    glDepthMask(GL_TRUE);
    // Puts back the camera's matrix that SetCamera gave this program.
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, viewProj.m);
}

void SceneDrawer::DrawCamera(Camera& camera, int width, int height, int qualityLevel) {
    ++stats_.cameras;
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Mat4 viewProj = CameraProjectionMatrix(camera, aspect) * CameraViewMatrix(camera);

    switch (camera.clearFlags) {
        // The skybox case clears to a flat sky tone first; DrawSky paints the gradient over it
        // after the opaque pass.
        case CameraClearFlags::Skybox:
        case CameraClearFlags::SolidColor: {
            const Color b = camera.clearFlags == CameraClearFlags::Skybox ? Color(0.52f, 0.66f, 0.84f, 1)
                                                                          : camera.backgroundColor;
            glClearColor(b.r, b.g, b.b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        // Keeps the colours drawn so far, so this camera's picture lies over an earlier one's.
        case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
        case CameraClearFlags::Nothing: break;
    }

    Lighting lights;
    for (Light* l : RenderSystem::Get().ActiveLights()) {
        // The first four lights whose layer the camera sees are taken in list order, not by
        // brightness or distance.
        if (lights.count == kMaxLights) break;
        if (!(camera.cullingMask & (1 << (l->gameObject().layer & 31)))) continue;
        const Transform& t = l->transform();
        const int n = lights.count++;
        // w tells the shader the kind: 0 for a direction towards the light, 1 for a position.
        // Types other than Directional are treated as points, fading with the square of the
        // remaining range: at 5 units of a range of 10, 0.25 is left.
        if (l->type == LightType::Directional) lights.position[n] = Vec4(t.forward() * -1.0f, 0);
        else lights.position[n] = Vec4(t.position(), 1);
        lights.color[n] = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, l->range};
    }
    // Without any light the ambient is raised, so that the scene stays readable.
    const float ambient = lights.count ? 0.38f : 0.8f;
    lights.ambient = {ambient, ambient, ambient * 1.06f};
    const Vec3 eye = camera.transform().position();
    // Uniforms are kept per program, so each one gets the camera before any pass runs. The sprite
    // program takes the matrix alone.
    SetCamera(blended_, viewProj, lights, eye);
    SetCamera(opaque_, viewProj, lights, eye);
    Use(sprite_);
    glUniformMatrix4fv(sprite_.u.viewProj, 1, GL_FALSE, viewProj.m);

    const bool lit = qualityLevel >= 2;
    const bool outlines = qualityLevel >= 3;
    const Vec3 camFwd = camera.transform().forward();
    const Frustum frustum(viewProj);

    // The vectors are members, so their memory is reused from one camera to the next.
    std::vector<Pass>& opaque = opaquePasses_;
    std::vector<Pass>& transparent = transparentPasses_;
    opaque.clear();
    transparent.clear();
    for (const RenderItem& item : RenderSystem::Get().CollectRenderItems()) {
        if (!item.mesh || item.mesh->vertexCount() == 0) continue;
        const int layer = item.layer & 31;
        if (!(camera.cullingMask & (1 << layer))) continue;
        const Bounds world = item.mesh->bounds().Transformed(item.localToWorld);
        const Vec3 offset = world.center - eye;
        // Depth along the view direction, measured at the centre of the bounds; it serves both
        // distance culling and sorting.
        const float along = Vec3::Dot(offset, camFwd);
        // The list may be shorter than the number of layers, and 0 or less means no limit.
        if (static_cast<std::size_t>(layer) < camera.layerCullDistances.size() &&
            camera.layerCullDistances[static_cast<std::size_t>(layer)] > 0) {
            // For an offset of 30 sideways and 40 ahead the spherical distance is 50 and the depth
            // 40, so a limit of 45 culls in the first mode alone.
            float d = camera.layerCullSpherical ? offset.magnitude() : along;
            if (d > camera.layerCullDistances[static_cast<std::size_t>(layer)]) continue;
        }
        if (!frustum.Sees(world)) {
            ++stats_.culled;
            continue;
        }
        // Passes keep pointers to these entries. A std::map leaves its entries in place while
        // others are added, so they hold until one is erased; Sweep must not run between here and
        // the draws.
        const GpuMesh& gpu = cache_.Mesh(item.mesh);
        for (int s = 0; s < static_cast<int>(gpu.subMeshes.size()); ++s) {
            if (gpu.subMeshes[static_cast<std::size_t>(s)].count == 0) continue;
            if (static_cast<std::size_t>(s) >= item.materials.size()) break;   // no material: not drawn
            const Material* m = item.materials[static_cast<std::size_t>(s)].get();
            if (!m) continue;
            // Vertex colours can be see-through under an opaque material, so the mesh's own flag
            // counts as well.
            if (IsTransparent(m) || gpu.vertexAlpha) {
                transparent.push_back({&gpu, s, m, item.localToWorld, along, true});
            } else {
                bool holes = false;
                cache_.Texture(m->mainTexture(), &holes);
                opaque.push_back({&gpu, s, m, item.localToWorld, along, holes});
            }
        }
    }
    // Solid surfaces near to far, so hidden pixels are rejected before they are shaded;
    // cut-out ones after them, as their discard defeats that; see-through ones far to near.
    std::stable_sort(opaque.begin(), opaque.end(), [](const Pass& a, const Pass& b) {
        // When one of the two is a cut-out, the solid one comes first.
        if (a.cutout != b.cutout) return b.cutout;
        return a.distance < b.distance;
    });
    // Blending depends on order. The stable sort keeps equal distances in the order collected, so
    // they don't swap between frames.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Pass& a, const Pass& b) { return a.distance > b.distance; });

    float normals[9];
    // Draws with whichever program is in use, so Use and the material's uniforms come first. The
    // offset is in bytes, as glDrawElements expects for a bound index buffer.
    auto drawOne = [&](const Pass& d) {
        const GpuMesh::Range& r = d.gpu->subMeshes[static_cast<std::size_t>(d.subMesh)];
        glUniformMatrix4fv(current_->u.model, 1, GL_FALSE, d.model.m);
        NormalMatrix(d.model, normals);
        glUniformMatrix3fv(current_->u.normalMatrix, 1, GL_FALSE, normals);
        glBindVertexArray(d.gpu->vao);
        glDrawElements(GL_TRIANGLES, r.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(r.offset));
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    for (const Pass& d : opaque) {
        // A cut-out needs the blended program for its discard, though blending itself is off:
        // texels that survive are written as solid.
        Use(d.cutout ? blended_ : opaque_);
        BindMaterial(d.material, lit);
        drawOne(d);
        ++stats_.meshDraws;
    }
    if (outlines) {
        // The hull: back faces pushed out along the normals, in the outline colour.
        Use(opaque_);
        // Under these settings the faces turned to the eye are the ones removed when they wind
        // clockwise on screen. The remaining far side lies behind the object already drawn, so the
        // depth test leaves just the rim that sticks out.
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CCW);
        glUniform1i(opaque_.u.hasTex, 0);
        glUniform1i(opaque_.u.lit, 0);
        for (const Pass& d : opaque) {
            if (!WantsOutline(d.material)) continue;
            Color oc = d.material->HasProperty("_OutlineColor") ? d.material->GetColor("_OutlineColor") : Color::black;
            float width = d.material->HasProperty("_OutlineWidth") ? d.material->GetFloat("_OutlineWidth") : 0.03f;
            // The shader multiplies this by the vertex colour, so a non-black outline is tinted by
            // it.
            glUniform4f(opaque_.u.color, oc.r, oc.g, oc.b, 1);
            glUniform1f(opaque_.u.extrude, width);
            drawOne(d);
            ++stats_.outlineDraws;
        }
        // Later draws with this program, the sky among them, expect no extrusion. The material
        // values were overwritten too, so bound_ is cleared below.
        glUniform1f(opaque_.u.extrude, 0);
        glDisable(GL_CULL_FACE);
        bound_ = nullptr;
    }
    if (camera.clearFlags == CameraClearFlags::Skybox) {
        Use(opaque_);
        DrawSky(camera, viewProj);
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended surfaces are still tested against the solid ones but leave no depth, so they don't
    // hide one another. Texts, see-through meshes and particles follow in this fixed order,
    // whatever their distances.
    glDepthMask(GL_FALSE);
    DrawTexts(camera, viewProj);
    // DrawTexts may have switched to the sprite program.
    Use(blended_);
    for (const Pass& d : transparent) {
        BindMaterial(d.material, lit);
        drawOne(d);
        ++stats_.meshDraws;
    }
    DrawParticles(camera.transform().right(), camera.transform().up(), qualityLevel, lit, lights);
    // glClear obeys the depth mask, so leaving it off would keep the next camera from clearing its
    // depth.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
}

// Collects the visible texts into one vertex stream and draws them in a single call, which works
// because they share one atlas. Their colours travel in the vertices, so the uniform colour stays
// white.
void SceneDrawer::DrawTexts(const Camera& camera, const Mat4& viewProj) {
    if (!font_) return;
    const Vec3 eye = camera.transform().position();
    const Frustum frustum(viewProj);
    stream_.clear();
    for (TextMesh* t : RenderSystem::Get().ActiveTexts()) {
        if (t->text.empty() || !(camera.cullingMask & (1 << (t->gameObject().layer & 31)))) continue;
        const Transform& tr = t->transform();
        // Read from the side its forward points away from, as a sign is; from behind it shows nothing.
        if (Vec3::Dot(eye - tr.position(), tr.forward()) >= 0) continue;
        // One em is characterSize units of the text's own space at font size 10.
        const float em = t->characterSize * t->EffectiveFontSize() / 10.0f;
        // Written this way round, the test also drops a NaN size.
        if (!(em > 0)) continue;
        // Converts font pixels to the text's own units: font size 20 with characterSize 1 gives an
        // em of 2, and a 32-pixel font a scale of 0.0625.
        const float scale = em / font_->FontSize;
        // The share of a line's width by which it starts left of the origin.
        const float shift = t->alignment == TextAlignment::Center ? 0.5f : t->alignment == TextAlignment::Right ? 1.0f : 0.0f;
        std::size_t lines = 1;
        for (char c : t->text) lines += c == '\n';
        const Mat4 toWorld = tr.localToWorldMatrix();
        // A generous box around the origin instead of a measured one: an em for each byte and
        // line, in every direction, enlarged by the length of the scale vector. Overestimating
        // keeps a text from vanishing at the screen's edge.
        const Bounds reach{tr.position(), Vec3::one * (em * static_cast<float>(t->text.size() + lines) * tr.lossyScale().magnitude())};
        if (!frustum.Sees(reach)) continue;
        const Vec3 normal = (tr.forward() * -1.0f).normalized();
        // Centres the block vertically: three lines with an em of 2 start at 3.
        float top = em * static_cast<float>(lines) * 0.5f;
        // The <= admits an empty last line. At the end of the text, end is its size, start becomes
        // size + 1 and the loop stops.
        for (std::size_t start = 0; start <= t->text.size();) {
            std::size_t end = std::min(t->text.find('\n', start), t->text.size());
            const std::string line = t->text.substr(start, end - start);
            // The line is measured first, because centred and right-aligned text needs its width
            // before the first glyph is placed.
            float width = 0;
            for (std::size_t i = 0; i < line.size();) width += font_->FindGlyph(static_cast<ImWchar>(NextCodePoint(line, i)))->AdvanceX;
            float x = -width * scale * shift;
            for (std::size_t i = 0; i < line.size();) {
                const ImFontGlyph* g = font_->FindGlyph(static_cast<ImWchar>(NextCodePoint(line, i)));
                if (g->Visible) {
                    const float x0 = x + g->X0 * scale, x1 = x + g->X1 * scale;
                    // Glyph offsets grow downwards, the text's space upwards, hence the
                    // subtraction.
                    const float y0 = top - g->Y0 * scale, y1 = top - g->Y1 * scale;
                    const internal::Vertex q[4] = {
                        MakeVertex(TransformPoint(toWorld, {x0, y1, 0}), normal, t->color, g->U0, g->V1),
                        MakeVertex(TransformPoint(toWorld, {x1, y1, 0}), normal, t->color, g->U1, g->V1),
                        MakeVertex(TransformPoint(toWorld, {x1, y0, 0}), normal, t->color, g->U1, g->V0),
                        MakeVertex(TransformPoint(toWorld, {x0, y0, 0}), normal, t->color, g->U0, g->V0)};
                    for (int k : {0, 1, 2, 0, 2, 3}) stream_.push_back(q[k]);
                    ++stats_.glyphs;
                }
                // Outside the visibility test, so that spaces still move the pen.
                x += g->AdvanceX * scale;
            }
            top -= em;
            start = end + 1;
        }
    }
    if (stream_.empty()) return;
    Use(sprite_);
    glUniform4f(sprite_.u.color, 1, 1, 1, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, fontTexture_);
    // Pulled a little towards the eye, so a text lying on a plate does not fight it.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Negative values bring the depth nearer to the eye.
    glPolygonOffset(-1, -4);
    DrawStream(stream_.data(), stream_.size());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(stream_.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneDrawer::DrawParticles(Vec3 right, Vec3 up, int qualityLevel, bool lit,
                                const Lighting& lights) {
    // Particles take their light per puff, worked out here, and are drawn unlit: a
    // puff is small and soft, and shading every pixel of a thick cloud again for
    // every light costs software drawing most of its frame.
    // Lit particles (smoke, dust) take the light as a cloud does, brightest on top;
    // flames and sparks glow on their own.
    const Vec3 cloudNormal = (Vec3::up * 0.8f + Vec3::Cross(up, right).normalized() * 0.45f).normalized();
    // The same sky term as in the fragment shader; the two have to change together, or particles
    // would stop matching the surfaces around them.
    const Vec3 skyLight = lights.ambient * (0.8f + 0.3f * cloudNormal.y);
    // Blended quads cost fill rate, which software drawing has little of: past a budget
    // per system an even share of its particles is drawn, so a thick cloud stays a cloud.
    const std::size_t budget = qualityLevel < 2 ? 40 : qualityLevel < 4 ? 90 : 400;
    // A stretch of stream_ drawn with one texture and one colour.
    struct Run {
        std::size_t first, count;
        GLuint texture;
        Color color;
    };
    std::vector<Run> runs;
    stream_.clear();
    for (ParticleSystem* ps : RenderSystem::Get().ActiveParticleSystems()) {
        const ParticleView particles = ps->particles();
        if (particles.empty()) continue;
        // Rounds up so that the budget holds: 1000 particles with a budget of 90 give a step of 12
        // and 84 drawn. Below quality 2 at least every second one is skipped.
        const std::size_t step = std::max<std::size_t>(qualityLevel < 2 ? 2 : 1, (particles.size() + budget - 1) / budget);
        std::shared_ptr<Material> m = ps->GetMaterial();
        const bool litHere = lit && m && !IsUnlitShader(m->shader);
        const bool local = ps->simulationSpace == ParticleSimulationSpace::Local;
        // Positions simulated in local space still need the system's transform; the others are in
        // world space already. The size is taken as it is in both cases.
        const Mat4 toWorld = local ? ps->transform().localToWorldMatrix() : Mat4::identity;
        const std::size_t first = stream_.size();
        for (std::size_t i = 0; i < particles.size(); i += step) {
            const Vec3 at = particles.position(i);
            Vec3 c = local ? TransformPoint(toWorld, at) : at;
            Color col = particles.color(i);
            // Repeats the shader's diffuse light per particle, with one normal for the whole cloud
            // and without the highlight. Alpha is left alone.
            if (litHere) {
                Vec3 light = skyLight;
                for (int l = 0; l < lights.count; ++l) {
                    const Vec4 lp = lights.position[l], lc = lights.color[l];
                    Vec3 toLight{lp.x, lp.y, lp.z};
                    float fade = 1;
                    if (lp.w != 0) {
                        const Vec3 d = toLight - c;
                        const float dist = d.magnitude();
                        toLight = d / std::max(dist, 1e-4f);
                        fade = std::clamp(1 - dist / std::max(lc.w, 1e-4f), 0.0f, 1.0f);
                        fade *= fade;
                    }
                    light += Vec3(lc.x, lc.y, lc.z) * (std::max(Vec3::Dot(cloudNormal, toLight), 0.0f) * fade);
                }
                col.r *= light.x, col.g *= light.y, col.b *= light.z;
            }
            const float size = particles.particleSize(i);
            // Half the size each way along the camera's right and up, so the quad faces the
            // viewer: a size of 2 reaches 1 from the centre.
            const Vec3 r = right * (size * 0.5f), v = up * (size * 0.5f);
            const internal::Vertex q[4] = {MakeVertex(c - r - v, cloudNormal, col, 0, 0),
                                           MakeVertex(c + r - v, cloudNormal, col, 1, 0),
                                           MakeVertex(c + r + v, cloudNormal, col, 1, 1),
                                           MakeVertex(c - r + v, cloudNormal, col, 0, 1)};
            for (int k : {0, 1, 2, 0, 2, 3}) stream_.push_back(q[k]);
            ++stats_.particles;
        }
        const Color mc = m && m->HasProperty("_Color") ? m->color() : Color::white;
        const GLuint tex = m ? cache_.Texture(m->mainTexture()) : 0;
        // Each run begins where the previous one ended, so merging just adds up the counts.
        // Merging is limited to neighbours, which keeps the drawing order.
        const Run run{first, stream_.size() - first, tex ? tex : softSprite_, mc};
        // Systems one after another with the same look are drawn as one.
        if (!runs.empty() && runs.back().texture == run.texture && runs.back().color == run.color)
            runs.back().count += run.count;
        else
            runs.push_back(run);
    }
    if (stream_.empty()) return;
    Use(sprite_);
    // One upload serves the runs below, which differ in offset, colour and texture.
    DrawStream(stream_.data(), stream_.size());
    glActiveTexture(GL_TEXTURE0);
    for (const Run& r : runs) {
        glUniform4f(sprite_.u.color, r.color.r, r.color.g, r.color.b, r.color.a);
        glBindTexture(GL_TEXTURE_2D, r.texture);
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(r.first), static_cast<GLsizei>(r.count));
    }
}

}  // namespace engine::window
