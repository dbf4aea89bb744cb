/*
 * Converts points between world, viewport and screen space and decides whether a point on a layer
 * would be drawn, using the camera's transform and lens fields. Screen conversions go through
 * viewport space, scaled by the size of the target texture or, without one, of the screen.
 * Enabling and disabling join and leave the RenderSystem, which also owns the table where the
 * targetTexture key is looked up.
 */
#include "engine/render/camera.h"

#include <cmath>
#include <numbers>

#include "engine/core/game_object.h"
#include "engine/core/reflection.h"
#include "engine/render/render_system.h"

namespace engine {

ENGINE_REGISTER_ENUM(DepthTextureMode, {{"None", DepthTextureMode::None}, {"Depth", DepthTextureMode::Depth}});
ENGINE_REGISTER_ENUM(CameraClearFlags, {{"Skybox", CameraClearFlags::Skybox},
                                        {"SolidColor", CameraClearFlags::SolidColor},
                                        {"Depth", CameraClearFlags::Depth},
                                        {"Nothing", CameraClearFlags::Nothing}});

ENGINE_REGISTER_COMPONENT(Camera) {
    type.Field<&Camera::fieldOfView>("fieldOfView")
        .Field<&Camera::nearClipPlane>("nearClipPlane")
        .Field<&Camera::farClipPlane>("farClipPlane")
        .Field<&Camera::orthographic>("orthographic")
        .Field<&Camera::orthographicSize>("orthographicSize")
        .Field<&Camera::depth>("depth")
        .Field<&Camera::cullingMask>("cullingMask")
        .Field<&Camera::layerCullDistances>("layerCullDistances")
        .Field<&Camera::layerCullSpherical>("layerCullSpherical")
        .Field<&Camera::targetTexture>("targetTexture")
        .Field<&Camera::clearFlags>("clearFlags")
        .Field<&Camera::backgroundColor>("backgroundColor")
        .Field<&Camera::depthTextureMode>("depthTextureMode")
        .Method<&Camera::Render>("Render");
}

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
}

// Called for its effect on held_, which it brings in line with targetTexture; the returned texture
// is not needed.
void Camera::Awake() { GetTargetTexture(); }

void Camera::OnEnable() { RenderSystem::Get().Join(*this); }
void Camera::OnDisable() { RenderSystem::Get().Leave(*this); }

Camera* Camera::main() { return RenderSystem::Get().MainCamera(); }

Camera* Camera::current() { return RenderSystem::Get().currentCamera(); }

void Camera::Render() { RenderSystem::Get().RequestDraw(*this); }

void Camera::ServeDraw() {
    ++drawCount_;
    if (auto rt = GetTargetTexture()) {
        if (!rt->IsCreated()) rt->Create();
        rt->MarkDrawn();
    }
}

std::shared_ptr<RenderTexture> Camera::GetTargetTexture() const {
    // targetTexture is a registered field that can change without SetTargetTexture, so held_ is
    // brought up to date on each read, even in this const method.
    held_.Update(RenderSystem::Get().renderTextures(), targetTexture);
    return RenderSystem::Get().renderTextures().Find(targetTexture);
}

void Camera::SetTargetTexture(std::shared_ptr<RenderTexture> texture) {
    targetTexture = RenderSystem::Get().renderTextures().KeyOf(texture);
    held_.Update(RenderSystem::Get().renderTextures(), targetTexture);
}

int Camera::pixelWidth() const {
    auto rt = GetTargetTexture();
    return rt ? rt->width() : RenderSystem::Get().screenWidth();
}

int Camera::pixelHeight() const {
    auto rt = GetTargetTexture();
    return rt ? rt->height() : RenderSystem::Get().screenHeight();
}

float Camera::aspect() const {
    int h = pixelHeight();
    return h > 0 ? static_cast<float>(pixelWidth()) / static_cast<float>(h) : 1.0f;
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Transform& t = transform();
    // Undoes position and rotation only, so the transform's scale has no effect on the projection.
    Vec3 local = Quat::Inverse(t.rotation()) * (world - t.position());
    // Half the view's height at the point's depth. With a fieldOfView of 90 and local.z = 10 it is
    // 10, so local.y = 5 lands at 0.5 + 5 / 20 = 0.75.
    float halfH = orthographic ? orthographicSize : std::tan(fieldOfView * kDegToRad * 0.5f) * local.z;
    float halfW = halfH * aspect();
    // A perspective point level with the camera has no extent to divide by and maps to the centre.
    // Behind the camera both halves are negative, which mirrors x and y, so callers need to check
    // the sign of z.
    if (halfH == 0 || halfW == 0) return {0.5f, 0.5f, local.z};
    return {0.5f + local.x / (2 * halfW), 0.5f + local.y / (2 * halfH), local.z};
}

// v.z is the depth along the camera's forward axis, in world units. In perspective a depth of 0
// gives the camera's own position whatever x and y are.
Vec3 Camera::ViewportToWorldPoint(Vec3 v) const {
    const Transform& t = transform();
    float halfH = orthographic ? orthographicSize : std::tan(fieldOfView * kDegToRad * 0.5f) * v.z;
    float halfW = halfH * aspect();
    Vec3 local{(v.x - 0.5f) * 2 * halfW, (v.y - 0.5f) * 2 * halfH, v.z};
    return t.position() + t.rotation() * local;
}

Vec3 Camera::ScreenToViewportPoint(Vec3 s) const {
    float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
    return {w > 0 ? s.x / w : 0, h > 0 ? s.y / h : 0, s.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 v) const {
    return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }
Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

// v.z is ignored: the ray starts on the near plane. Perspective rays point from the camera through
// that start, so a nearClipPlane of 0 would leave them without a direction.
Ray Camera::ViewportPointToRay(Vec3 v) const {
    const Transform& t = transform();
    if (orthographic) {
        Vec3 origin = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
        return Ray(origin, t.forward());
    }
    Vec3 nearPoint = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
    return Ray(nearPoint, nearPoint - t.position());
}

Ray Camera::ScreenPointToRay(Vec3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

bool Camera::WouldDraw(int layer, Vec3 world) const {
    // The range test comes first because shifting by a negative count or by more than 31 is
    // undefined.
    if (layer < 0 || layer > 31 || !(cullingMask & (1 << layer))) return false;
    const Transform& t = transform();
    Vec3 offset = world - t.position();
    float along = Vec3::Dot(offset, t.forward());
    // The near plane is not applied to orthographic cameras. The sides of the view are not tested
    // at all, so a true result does not mean the point is on screen.
    if (along < nearClipPlane && !orthographic) return false;
    if (along > farClipPlane) return false;
    if (static_cast<std::size_t>(layer) < layerCullDistances.size() && layerCullDistances[layer] > 0) {
        // A point 3 ahead and 4 to the side is 5 away spherically but 3 along the view, so a limit
        // of 4 hides it only in spherical mode.
        float distance = layerCullSpherical ? offset.magnitude() : along;
        if (distance > layerCullDistances[layer]) return false;
    }
    return true;
}

}  // namespace engine
