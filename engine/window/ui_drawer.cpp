/*
 * Turns the active interface trees and the oldest open native dialog into ImGui draw-list quads,
 * triangles and text, then has ImGui's OpenGL backend render them. Init has to succeed before Draw
 * does anything: it creates the context, picks the font, builds the device objects and installs a
 * text measure that shares the font pointer. Draw then walks the sorted root canvases and passes
 * graphics to a helper for their type, with a Placement that turns interface points into top-left
 * pixels. Canvases go to the background list and dialogs to the foreground list, so a dialog
 * covers them. A message dialog leaves its button rectangles behind for DialogButtonAt, while a
 * list dialog keeps its scroll, highlight and decoded row pictures between frames.
 */
#include "engine/window/ui_drawer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/platform/platform.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/line_graph.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/tree_walk.h"
#include "engine/ui/ui_system.h"
#include "engine/window/internal/gl_program.h"

namespace engine::window {
namespace {

// The size the font's glyphs are rasterised at; other sizes scale them.
constexpr float kFontPixels = 32;

// Clamping comes before rounding so that a channel above 1 cannot spill into its neighbour's bits
// when packed: 1.7 becomes 255, and 0.5 becomes 128.
ImU32 ToImColor(Color c) {
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return IM_COL32(b(c.r), b(c.g), b(c.b), b(c.a));
}

// Widened to pointer size first, since a 32-bit GL name cannot be cast cleanly to a 64-bit handle;
// fontTexture() undoes the same two steps.
ImTextureID ToImTexture(GLuint id) { return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id)); }

// Where interface points show: screen-space canvases are in pixels from the
// bottom left already; world-space ones go through the main camera.
class Placement {
public:
    // The main camera is looked up once per placement. It may be null, which matters only for
    // world canvases, so usable() has to be checked before Map is called.
    Placement(bool world, float screenHeight) : world_(world), height_(screenHeight), camera_(Camera::main()) {}
    bool usable() const { return !world_ || camera_; }
    // Returns top-left pixels, the origin ImGui draws from: on a 720 pixel high screen, y = 700
    // becomes 20. Screen-space points map without fail, but a world point at or before the near
    // plane gives nullopt, because it has no meaningful place on the screen.
    std::optional<ImVec2> Map(Vec3 p) const {
        if (world_) {
            Vec3 s = camera_->WorldToScreenPoint(p);
            if (s.z <= camera_->nearClipPlane) return std::nullopt;
            p = s;
        }
        return ImVec2(p.x, height_ - p.y);
    }

private:
    bool world_;
    float height_;
    Camera* camera_;
};

Vec3 Lerp3(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// Pixels with y growing downwards, so on an upright rectangle p[1].y is smaller than p[0].y. The
// texture coordinates handed to AddImageQuad follow this same corner order.
struct Quad {
    ImVec2 p[4];  // bottom left, top left, top right, bottom right
};

// All four corners or nothing: a world panel with even one corner behind the near plane is left
// out whole rather than cut at the plane.
std::optional<Quad> MapCorners(const std::array<Vec3, 4>& c, const Placement& place) {
    Quad q;
    for (int i = 0; i < 4; ++i) {
        auto m = place.Map(c[static_cast<std::size_t>(i)]);
        if (!m) return std::nullopt;
        q.p[i] = *m;
    }
    return q;
}

// An image whose sprite is named but missing: hatched, outlined and labelled with
// the name, so it reads as a hole in the content rather than as a white button.
void DrawMissingImage(ImDrawList& dl, ImFont* font, const Quad& q, const std::string& name) {
    const ImU32 fill = IM_COL32(120, 0, 90, 150), edge = IM_COL32(255, 60, 220, 255);
    dl.AddQuadFilled(q.p[0], q.p[1], q.p[2], q.p[3], fill);
    dl.AddLine(q.p[0], q.p[2], edge, 2);
    dl.AddLine(q.p[1], q.p[3], edge, 2);
    dl.AddQuad(q.p[0], q.p[1], q.p[2], q.p[3], edge, 3);
    // The quad may be tilted or in perspective, so the label is centred in and clipped to the box
    // that encloses all four corners.
    const float left = std::min({q.p[0].x, q.p[1].x, q.p[2].x, q.p[3].x});
    const float right = std::max({q.p[0].x, q.p[1].x, q.p[2].x, q.p[3].x});
    const float top = std::min({q.p[0].y, q.p[1].y, q.p[2].y, q.p[3].y});
    const float bottom = std::max({q.p[0].y, q.p[1].y, q.p[2].y, q.p[3].y});
    // The label takes 30% of the height, held between 10 and 20 pixels: a 50 pixel box gives 15, a
    // 200 pixel one stays at 20.
    const float size = std::clamp((bottom - top) * 0.3f, 10.0f, 20.0f);
    const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, 0, name.c_str());
    const ImVec2 at((left + right - extent.x) * 0.5f, (top + bottom - extent.y) * 0.5f);
    // A long name would otherwise run over neighbouring graphics; true intersects this clip with
    // the one already in force.
    dl.PushClipRect(ImVec2(left, top), ImVec2(right, bottom), true);
    dl.AddRectFilled(at, ImVec2(at.x + extent.x, at.y + extent.y), IM_COL32(0, 0, 0, 200));
    dl.AddText(font, size, at, IM_COL32(255, 255, 255, 255), name.c_str());
    dl.PopClipRect();
}

// Settles colour, sprite and texture coordinates first, then cuts the corners for a partial fill,
// and ends in one quad. Radial fills and missing sprites draw their own shapes and return early.
void DrawImage(ImDrawList& dl, ImFont* font, const Image& image, const Placement& place, internal::GpuCache& cache) {
    const RectTransform* rt = image.rectTransform();
    std::array<Vec3, 4> c = rt->GetWorldCorners();
    const ImU32 col = ToImColor(image.displayColor());
    // Tested on the packed byte, so an alpha that rounds to zero counts as invisible too. Coming
    // before the sprite lookup, it also hides the missing-sprite marker of a faded-out image.
    if ((col >> IM_COL32_A_SHIFT) == 0) return;
    GLuint tex = 0;
    ImVec2 uv0(0, 0), uv1(1, 1);   // bottom left, top right, in GL texture space
    const std::string& spriteName = image.activeSprite();
    std::shared_ptr<Sprite> sprite = RenderSystem::Get().sprites().Find(spriteName);
    // An empty name is a plain coloured rectangle and carries on below; only a name that finds no
    // sprite gets the marker.
    if (!sprite && !spriteName.empty()) {
        if (auto q = MapCorners(c, place)) DrawMissingImage(dl, font, *q, spriteName);
        return;
    }
    if (sprite) {
        if (sprite->texture()) {
            tex = cache.Texture(sprite->texture());
            const float w = static_cast<float>(sprite->texture()->width());
            const float h = static_cast<float>(sprite->texture()->height());
            PixelRect r = sprite->rect();
            // The sprite's pixel rectangle becomes a share of its whole texture: x = 64 and width
            // 32 in a 256 pixel wide texture give u from 0.25 to 0.375.
            uv0 = {r.x / w, r.y / h};
            uv1 = {(r.x + r.width) / w, (r.y + r.height) / h};
        }
    }
    const float fill = image.fillAmount();
    // A fill of 1 or more needs no cutting and falls through to the full quad, whatever the fill
    // method.
    if (image.type == ImageType::Filled && fill < 1) {
        if (fill <= 0) return;
        if (image.fillMethod == FillMethod::Horizontal || image.fillMethod == FillMethod::Vertical) {
            const bool horizontal = image.fillMethod == FillMethod::Horizontal;
            const bool fromEnd = image.fillOrigin == 1;
            // a and b are the ends of the visible share along the fill axis: a fill of 0.3 gives 0
            // to 0.3, or 0.7 to 1 when it grows from the far end.
            const float a = fromEnd ? 1 - fill : 0, b = fromEnd ? 1 : fill;
            // The cut corners go into a copy because each one is interpolated from two uncut
            // corners; writing into c directly would feed moved corners into the later steps.
            std::array<Vec3, 4> f = c;
            if (horizontal) {
                f[0] = Lerp3(c[0], c[3], a), f[1] = Lerp3(c[1], c[2], a);
                f[3] = Lerp3(c[0], c[3], b), f[2] = Lerp3(c[1], c[2], b);
                // The texture range is cut by the same shares as the corners, so the picture is
                // revealed in place instead of being squeezed into the smaller quad. The old start
                // is saved first, as both new ends are computed from it.
                const float u0 = uv0.x, du = uv1.x - uv0.x;
                uv0.x = u0 + du * a, uv1.x = u0 + du * b;
            } else {
                f[0] = Lerp3(c[0], c[1], a), f[3] = Lerp3(c[3], c[2], a);
                f[1] = Lerp3(c[0], c[1], b), f[2] = Lerp3(c[3], c[2], b);
                const float v0 = uv0.y, dv = uv1.y - uv0.y;
                uv0.y = v0 + dv * a, uv1.y = v0 + dv * b;
            }
            c = f;
        } else {
            // Radial fills: a fan from the centre over the filled share of the turn,
            // starting at the top and running clockwise unless told otherwise.
            const float turn = image.fillMethod == FillMethod::Radial90    ? 0.25f
                               : image.fillMethod == FillMethod::Radial180 ? 0.5f
                                                                           : 1.0f;
            // The hub of the fan is shared by all its triangles, so nothing can be drawn when it
            // has no place on the screen.
            auto centre = place.Map((c[0] + c[2]) * 0.5f);
            if (!centre) return;
            const Vec3 mid = (c[0] + c[2]) * 0.5f;
            // Half the width and half the height as vectors, so the fan follows a rectangle that
            // is rotated or tilted in the world.
            const Vec3 right = (c[3] - c[0]) * 0.5f, up = (c[1] - c[0]) * 0.5f;
            constexpr int kSegments = 48;
            // The fill is a share of the method's own turn, not of the full circle: Radial180 at
            // 0.5 sweeps 0.5 * 0.5 * 2 pi, a quarter turn.
            const float sweep = turn * fill * 2 * 3.14159265f;
            const float dir = image.fillClockwise ? 1.0f : -1.0f;
            std::optional<ImVec2> prev;
            // The bound is inclusive because 48 triangles need 49 rim points; the first pass only
            // sets the starting point.
            for (int i = 0; i <= kSegments; ++i) {
                const float ang = sweep * static_cast<float>(i) / kSegments * dir;
                // Scaled to reach the rectangle's corners, then clipped to its edges.
                float sx = std::sin(ang), sy = std::cos(ang);
                // Pushes the point from the unit circle out to the unit square: at 45 degrees both
                // parts are about 0.707 and k about 1.414, which lands on the corner, while at 0
                // degrees k is 1. Sine and cosine are not zero at the same angle, so the division
                // holds.
                const float k = 1.0f / std::max(std::fabs(sx), std::fabs(sy));
                auto p = place.Map(mid + right * (sx * k) + up * (sy * k));
                if (p && prev) dl.AddTriangleFilled(*centre, *prev, *p, col);
                // Stored even when empty, so a rim point that could not be mapped drops the two
                // triangles touching it and the fan picks up again after it.
                prev = p;
            }
            return;
        }
    }
    auto q = MapCorners(c, place);
    if (!q) return;
    // The id stays 0 when no sprite is named or the sprite has no texture; the rectangle is then
    // filled with the display colour alone.
    if (tex) {
        // Textures are uploaded bottom row first, so v runs up as the engine counts it.
        dl.AddImageQuad(ToImTexture(tex), q->p[0], q->p[1], q->p[2], q->p[3], ImVec2(uv0.x, uv0.y),
                        ImVec2(uv0.x, uv1.y), ImVec2(uv1.x, uv1.y), ImVec2(uv1.x, uv0.y), col);
    } else {
        dl.AddQuadFilled(q->p[0], q->p[1], q->p[2], q->p[3], col);
    }
}

// A drop-down's arrow at the right end of its box, so it reads as a choice that
// opens rather than as one more button; faded while it cannot be used.
void DrawDropdownArrow(ImDrawList& dl, const Dropdown& dropdown, const Placement& place) {
    const RectTransform* rt = dropdown.rectTransform();
    if (!rt) return;
    const auto q = MapCorners(rt->GetWorldCorners(), place);
    if (!q) return;
    const float right = std::max(q->p[2].x, q->p[3].x);
    const float top = std::min(q->p[1].y, q->p[2].y), bottom = std::max(q->p[0].y, q->p[3].y);
    const float h = bottom - top;
    // A collapsed or upside-down box has no room for an arrow, and a negative height would turn
    // its offsets around.
    if (h <= 0) return;
    // Everything scales with the box height: a 40 pixel box gets an arrow reaching 5.6 pixels to
    // either side, centred 18 pixels in from the right edge.
    const float half = h * 0.14f, cx = right - h * 0.45f, cy = (top + bottom) * 0.5f;
    const ImU32 col = dropdown.interactable ? IM_COL32(240, 242, 246, 230) : IM_COL32(240, 242, 246, 90);
    dl.AddTriangleFilled(ImVec2(cx - half, cy - half * 0.6f), ImVec2(cx + half, cy - half * 0.6f),
                         ImVec2(cx, cy + half * 0.8f), col);
}

void DrawRawImage(ImDrawList& dl, const RawImage& image, const Placement& place, internal::GpuCache& cache) {
    // Ordinary textures are searched before render textures, so a name present in both resolves to
    // the ordinary one.
    std::shared_ptr<Texture> texture = RenderSystem::Get().textures().Find(image.texture);
    if (!texture) texture = RenderSystem::Get().renderTextures().Find(image.texture);
    auto q = MapCorners(image.rectTransform()->GetWorldCorners(), place);
    if (!q) return;
    const ImU32 col = ToImColor(image.displayColor());
    GLuint tex = cache.Texture(texture);
    // With no texture id to sample, the image still shows as a quad in its display colour.
    if (!tex) {
        dl.AddQuadFilled(q->p[0], q->p[1], q->p[2], q->p[3], col);
        return;
    }
    Rect r = image.uvRect();
    // The range is passed on without clamping here, so a width of 2 asks for u up to 2 and the
    // texture's wrapping decides what shows beyond 1.
    const float u0 = r.x, v0 = r.y, u1 = r.x + r.width, v1 = r.y + r.height;
    dl.AddImageQuad(ToImTexture(tex), q->p[0], q->p[1], q->p[2], q->p[3], ImVec2(u0, v0), ImVec2(u0, v1),
                    ImVec2(u1, v1), ImVec2(u1, v0), col);
}

// Works in two ways: styled runs that fit on one line are placed one after another, and everything
// else is drawn as a single wrapped block. Both share the scale, the alignment and the clip worked
// out first.
void DrawText(ImDrawList& dl, ImFont* font, const Text& text, const Placement& place) {
    std::string plain = text.plainText();
    if (plain.empty()) return;
    const RectTransform* rt = text.rectTransform();
    auto q = MapCorners(rt->GetWorldCorners(), place);
    if (!q) return;
    const Rect local = rt->rect();
    // Text is laid out upright from the top left corner, with width and height taken from the x
    // and y differences alone, so it does not turn with a rotated rectangle.
    const float left = q->p[1].x, top = q->p[1].y;
    const float width = q->p[2].x - q->p[1].x, height = q->p[0].y - q->p[1].y;
    // Guards the division below and skips rectangles that are empty or seen mirrored.
    if (local.height <= 0 || width <= 0 || height <= 0) return;
    // A rectangle 50 units high that covers 100 pixels gives 2, so a font size of 24 is drawn at
    // 48 pixels. This keeps text in step with its box under canvas scaling and perspective.
    const float scale = height / local.height;   // pixels per interface unit
    const float size = static_cast<float>(text.shownFontSize()) * scale;
    if (size < 1) return;
    // ImGui takes a wrap width of 0 as no wrapping.
    const float wrap = text.horizontalOverflow == HorizontalWrapMode::Wrap ? width : 0.0f;
    const Color base = text.displayColor();
    const Vec2 frac = AnchorFraction(text.alignment);
    const bool clip = text.verticalOverflow == VerticalWrapMode::Truncate;
    // Has to be matched by the pop at the end of the function; a return added in between would
    // leave the clip on for later graphics.
    if (clip) dl.PushClipRect(ImVec2(left, top), ImVec2(left + width, top + height), true);
    std::vector<TextRun> runs = text.runs();
    // A run with its own colour still takes the widget's alpha, so fading the whole text fades its
    // coloured runs too.
    auto runColour = [&](const TextRun& r) { return r.color ? *r.color * Color(1, 1, 1, base.a) : base; };
    // A run's own size is in interface units and needs the scale; the fallback size has had it
    // applied already.
    auto runSize = [&](const TextRun& r) { return r.size ? static_cast<float>(*r.size) * scale : size; };
    // Styled runs are laid out side by side on one line; text that wraps or breaks
    // lines is drawn whole in the first run's colour.
    bool oneLine = runs.size() > 1 && plain.find('\n') == std::string::npos;
    float lineWidth = 0, lineHeight = 0;
    // A measuring pass, since alignment needs the total width and the tallest run before the first
    // run can be placed.
    if (oneLine) {
        for (const TextRun& r : runs) {
            ImVec2 e = font->CalcTextSizeA(runSize(r), FLT_MAX, 0, r.text.c_str());
            lineWidth += e.x;
            lineHeight = std::max(lineHeight, e.y);
        }
        // With wrapping on, the runs keep this layout only if they fit the box side by side;
        // otherwise the block path has to break the lines.
        oneLine = wrap <= 0 || lineWidth <= width;
    }
    if (oneLine) {
        // The fraction says how much of the spare width goes before the text. Spare width can be
        // negative: a 140 pixel line in a 100 pixel box at 0.5 starts 20 pixels left of the box
        // and overflows evenly.
        float x = left + (width - lineWidth) * frac.x;
        const float baseline = top + (height - lineHeight) * frac.y + lineHeight;
        for (const TextRun& r : runs) {
            const float rs = runSize(r);
            ImVec2 e = font->CalcTextSizeA(rs, FLT_MAX, 0, r.text.c_str());
            const ImU32 col = ToImColor(runColour(r));
            dl.AddText(font, rs, ImVec2(x, baseline - e.y), col, r.text.c_str());
            // Bold is imitated by a second copy shifted right by 1/24 of the size, at least one
            // pixel, so 2 pixels at size 48. The advance below does not include the shift.
            if (r.bold) dl.AddText(font, rs, ImVec2(x + std::max(1.0f, rs / 24), baseline - e.y), col, r.text.c_str());
            x += e.x;
        }
    } else {
        const Color colour = runs.empty() ? base : runColour(runs.front());
        const ImVec2 extent = font->CalcTextSizeA(size, FLT_MAX, wrap, plain.c_str());
        // Alignment moves the block as a whole; inside it, ImGui starts every line at the block's
        // left edge.
        ImVec2 pos(left + (width - extent.x) * frac.x, top + (height - extent.y) * frac.y);
        dl.AddText(font, size, pos, ToImColor(colour), plain.c_str(), nullptr, wrap);
    }
    if (clip) dl.PopClipRect();
}

void DrawLineGraph(ImDrawList& dl, const LineGraph& graph, const Placement& place) {
    const std::vector<Vec2>& strip = graph.strip();
    const RectTransform* rt = graph.rectTransform();
    rt->GetWorldCorners();   // places the chain before its matrix is read
    const ImU32 col = ToImColor(graph.displayColor());
    // Points come in pairs, and each quad joins one pair to the next, so neighbours share an edge.
    // Writing i + 3 < size rather than subtracting keeps the unsigned arithmetic from wrapping on
    // short strips; fewer than four points draw nothing.
    for (std::size_t i = 0; i + 3 < strip.size(); i += 2) {
        std::optional<ImVec2> p[4];
        // The second pair is taken in reverse so that the corners go round the quad; in plain
        // order the outline would cross itself.
        const std::size_t order[4] = {i, i + 1, i + 3, i + 2};
        bool ok = true;
        for (int k = 0; k < 4 && ok; ++k) {
            Vec2 v = strip[order[k]];
            p[k] = place.Map(rt->TransformPoint({v.x, v.y, 0}));
            ok = p[k].has_value();
        }
        // A quad with a point that cannot be mapped is skipped alone, and the rest of the graph
        // still shows.
        if (ok) dl.AddQuadFilled(*p[0], *p[1], *p[2], *p[3], col);
    }
}

}  // namespace

UiDrawer::UiDrawer(internal::GpuCache& cache) : cache_(cache) {}

unsigned UiDrawer::fontTexture() const {
    if (!backendReady_) return 0;
    // GetIO reads whichever context is current, so this one is selected first and stays selected
    // after the call.
    ImGui::SetCurrentContext(context_);
    return static_cast<unsigned>(reinterpret_cast<std::intptr_t>(ImGui::GetIO().Fonts->TexID));
}

UiDrawer::~UiDrawer() {
    // Without a context Init was not called, and there is nothing to release.
    if (!context_) return;
    ImGui::SetCurrentContext(context_);
    // The backend keeps its data in the ImGui context, so it goes first. After a failed Init the
    // flag is still false, and there is no running backend left to stop.
    if (backendReady_) ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext(context_);
    // The interface may outlive this drawer; its measure falls back to the default.
    *liveFont_ = nullptr;
}

// On failure the context is kept for the destructor to release, backendReady_ stays false so Draw
// does nothing, and the interface keeps the text measure it had.
bool UiDrawer::Init() {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;   // nothing of ImGui's own is kept between runs
    io.LogFilename = nullptr;
    ImFontConfig config;
    config.SizePixels = kFontPixels;
    // Glyphs are rasterised at twice the width, which keeps their edges smoother at fractional
    // positions and at other sizes.
    config.OversampleH = 2;
    // The game's own face; ImGui's built-in bitmap font only stands in when it is missing.
    const std::filesystem::path face = Engine::Current().contentDirectory() / "resources" / "Fonts" / "GameSans.ttf";
    std::error_code ec;
    // The error_code overload makes an unreadable path count as missing instead of throwing, so
    // start-up goes on with the built-in font.
    if (std::filesystem::is_regular_file(face, ec))
        font_ = io.Fonts->AddFontFromFileTTF(face.string().c_str(), kFontPixels, &config);
    if (!font_) {
        Log::Warning("No interface font at " + face.string() + ": drawing text with the built-in one");
        font_ = io.Fonts->AddFontDefault(&config);
    }
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        Log::Error("The interface cannot draw: ImGui's OpenGL backend did not start");
        return false;
    }
    // The font atlas now rather than at the first frame: the scene drawer's world texts use it too.
    if (!ImGui_ImplOpenGL3_CreateDeviceObjects()) {
        Log::Error("The interface cannot draw: ImGui's OpenGL objects did not build");
        // Shut down here because the destructor only does so once backendReady_ is set.
        ImGui_ImplOpenGL3_Shutdown();
        return false;
    }
    backendReady_ = true;
    *liveFont_ = font_;
    // The lambda holds its own share of the pointer's box and nothing of the drawer, so it stays
    // callable after the drawer is gone; the destructor empties the box.
    UiSystem::Get().SetTextMeasure([live = liveFont_](std::string_view plain, int fontSize, float lineSpacing,
                                                      float wrapWidth) {
        ImFont* font = *live;
        if (!font) return ui_internal::MeasureMonospace(plain, fontSize, lineSpacing, wrapWidth);
        std::string s(plain);
        ImVec2 size = font->CalcTextSizeA(static_cast<float>(fontSize), FLT_MAX, wrapWidth > 0 ? wrapWidth : 0.0f,
                                          s.c_str());
        // Line spacing stretches the gaps between lines, as the interface counts them.
        float lines = std::max(1.0f, std::round(size.y / std::max(1.0f, static_cast<float>(fontSize))));
        // Only the gaps are stretched, so a single line is unchanged: two lines at size 20 with
        // spacing 1.5 measure 40 + 0.5 * 20 * 1 = 50.
        return Vec2(size.x, size.y + (lineSpacing - 1) * static_cast<float>(fontSize) * (lines - 1));
    });
    return true;
}

void UiDrawer::Draw(int width, int height) {
    // Reset before the readiness check, so an early return reports zero.
    graphicsDrawn_ = 0;
    if (!backendReady_) return;
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // The given size is already in framebuffer pixels, so ImGui must not scale it again.
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // ImGui wants a positive time step; a fixed one is enough, since what is drawn here does not
    // depend on it.
    io.DeltaTime = 1.0f / 60.0f;
    // The backend's new frame goes before ImGui's own, and everything added to the draw lists has
    // to come between NewFrame and Render.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImDrawList& dl = *ImGui::GetBackgroundDrawList();

    UiSystem::Get().EnsureRefreshed();
    std::vector<Canvas*> canvases;
    // Nested canvases are left out because the walk from their root reaches them; listing them
    // here would draw them twice.
    for (Canvas* c : FindObjectsOfType<Canvas>(false))
        if (c->isActiveAndEnabled() && c->isRootCanvas()) canvases.push_back(c);
    // World panels first, behind the overlays; overlays by sorting order.
    std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
        // World canvases with orders 5 and 1 and an overlay with order 0 come out as world 1,
        // world 5, overlay 0. Equal orders keep the sequence they were found in, as the sort is
        // stable.
        const bool aw = a->renderMode == RenderMode::WorldSpace, bw = b->renderMode == RenderMode::WorldSpace;
        if (aw != bw) return aw;
        return a->sortingOrder < b->sortingOrder;
    });
    for (Canvas* canvas : canvases) {
        Placement place(canvas->renderMode == RenderMode::WorldSpace, static_cast<float>(height));
        // A world canvas is skipped with its whole tree when there is no main camera, since Map
        // would dereference null.
        if (!place.usable()) continue;
        WalkActiveInDrawingOrder(canvas->transform(), [&](Transform& t) {
            for (Graphic* g : t.gameObject().GetComponents<Graphic>()) {
                // The helpers below use rectTransform() without testing it and rely on this check.
                if (!g->enabled() || !g->rectTransform()) continue;
                if (auto* image = dynamic_cast<Image*>(g)) DrawImage(dl, font_, *image, place, cache_);
                else if (auto* text = dynamic_cast<Text*>(g)) DrawText(dl, font_, *text, place);
                else if (auto* raw = dynamic_cast<RawImage*>(g)) DrawRawImage(dl, *raw, place, cache_);
                else if (auto* graph = dynamic_cast<LineGraph*>(g)) DrawLineGraph(dl, *graph, place);
                else continue;
                // Counts graphics handed to a helper, including those it then leaves out as
                // invisible or behind the camera; other graphic types are not counted.
                ++graphicsDrawn_;
            }
            // Comes after the object's own graphics, so the arrow lies on top of its box.
            if (const Dropdown* dropdown = t.gameObject().GetComponent<Dropdown>(); dropdown && dropdown->enabled())
                DrawDropdownArrow(dl, *dropdown, place);
        });
    }
    DrawDialog(width, height);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void UiDrawer::DrawDialog(int width, int height) {
    // Emptied every frame before any return, so the buttons of a closed dialog cannot be hit. A
    // list dialog adds none, and DialogButtonAt then finds nothing.
    dialogButtons_.clear();
    const Dialogs& dialogs = Platform::Current().dialogs();
    // Once the front dialog is not a list, the decoded pictures are let go rather than held until
    // the next list opens.
    if (dialogs.empty() || !dialogs.open().front().isList()) {
        pictures_.clear();
        picturesOf_ = 0;
    }
    if (dialogs.empty() || !font_) return;
    // The oldest open dialog, over a dimmed screen, as a platform shows one at a time.
    const OpenDialog& dialog = dialogs.open().front();
    if (dialog.isList()) {
        DrawListDialog(dialog, width, height);
        return;
    }
    ImDrawList& dl = *ImGui::GetForegroundDrawList();
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // Measures are written for a screen 720 pixels high: 1080 gives 1.5, and anything under 360
    // stays at 0.5 so text remains readable.
    const float s = std::max(0.5f, h / 720.0f);
    dl.AddRectFilled(ImVec2(0, 0), ImVec2(w, h), IM_COL32(0, 0, 0, 150));

    // At most 600 scaled units wide, with at least 20 left free at either side on narrow screens.
    // At 1280 x 720 the box is 600 wide and its text 544.
    const float boxWidth = std::min(600 * s, w - 40 * s), pad = 28 * s;
    const float titleSize = 30 * s, messageSize = 24 * s, buttonHeight = 60 * s;
    const float textWidth = boxWidth - 2 * pad;
    // Both texts are measured wrapped before anything is painted, because the box is drawn first
    // and its height depends on them.
    const ImVec2 title = font_->CalcTextSizeA(titleSize, FLT_MAX, textWidth, dialog.def.title.c_str());
    const ImVec2 message = font_->CalcTextSizeA(messageSize, FLT_MAX, textWidth, dialog.def.message.c_str());
    // These gaps are repeated in the steps of y below; changing one without the other puts the
    // buttons out of line with the box.
    const float boxHeight = pad + title.y + 16 * s + message.y + 28 * s + buttonHeight + pad;
    // A box taller than the screen keeps its top, with the title, in view and runs off the bottom
    // instead.
    const float x0 = (w - boxWidth) / 2, y0 = std::max(10 * s, (h - boxHeight) / 2);
    dl.AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + boxWidth, y0 + boxHeight), IM_COL32(34, 38, 46, 250), 10 * s);
    dl.AddRect(ImVec2(x0, y0), ImVec2(x0 + boxWidth, y0 + boxHeight), IM_COL32(235, 175, 40, 255), 10 * s, 0, 2 * s);
    float y = y0 + pad;
    dl.AddText(font_, titleSize, ImVec2(x0 + pad, y), IM_COL32(255, 255, 255, 255), dialog.def.title.c_str(), nullptr,
               textWidth);
    y += title.y + 16 * s;
    dl.AddText(font_, messageSize, ImVec2(x0 + pad, y), IM_COL32(215, 220, 228, 255), dialog.def.message.c_str(),
               nullptr, textWidth);
    y += message.y + 28 * s;

    const int count = static_cast<int>(dialog.def.buttons.size());
    const float gap = 16 * s;
    // Buttons share the text width evenly after the gaps: two at scale 1 get (544 - 16) / 2 = 264
    // each. The max keeps a dialog without buttons from dividing by zero.
    const float buttonWidth = (textWidth - gap * static_cast<float>(count - 1)) / static_cast<float>(std::max(1, count));
    for (int i = 0; i < count; ++i) {
        const float bx = x0 + pad + static_cast<float>(i) * (buttonWidth + gap);
        const bool first = i == 0;
        dl.AddRectFilled(ImVec2(bx, y), ImVec2(bx + buttonWidth, y + buttonHeight),
                         first ? IM_COL32(235, 175, 40, 255) : IM_COL32(70, 78, 92, 255), 8 * s);
        const std::string& label = dialog.def.buttons[static_cast<std::size_t>(i)].label;
        const ImVec2 size = font_->CalcTextSizeA(messageSize, FLT_MAX, 0, label.c_str());
        dl.AddText(font_, messageSize, ImVec2(bx + (buttonWidth - size.x) / 2, y + (buttonHeight - size.y) / 2),
                   first ? IM_COL32(20, 20, 24, 255) : IM_COL32(255, 255, 255, 255), label.c_str());
        // The very rectangle just painted is stored, so hits match what the player sees; the index
        // is the button's place in the definition.
        dialogButtons_.push_back({dialog.id, i, bx, y, bx + buttonWidth, y + buttonHeight});
    }
}

// Decodes a row's picture on first use and again only when its revision changes. Returns 0 when
// the row has none, and row must be a valid index into the list.
unsigned UiDrawer::RowTexture(const OpenDialog& dialog, int row) {
    if (picturesOf_ != dialog.id) {
        picturesOf_ = dialog.id;
        pictures_.clear();
    }
    // Rows can be added or removed while the dialog is open; resizing keeps the pictures already
    // decoded at the remaining indices.
    pictures_.resize(dialog.list->rows.size());
    const auto index = static_cast<std::size_t>(row);
    RowPicture& picture = pictures_[index];
    const std::uint32_t revision = index < dialog.pictureRevisions.size() ? dialog.pictureRevisions[index] : 0;
    // The decoded flag is needed because a fresh entry's revision of 0 would match a row that has
    // no revision yet. It is set even when decoding fails, so damaged bytes are not tried again
    // every frame.
    if (!picture.decoded || picture.revision != revision) {
        picture.decoded = true;
        picture.revision = revision;
        picture.image.reset();
        if (const std::vector<std::uint8_t>& bytes = dialog.list->rows[index].image; !bytes.empty()) {
            auto image = std::make_shared<Texture2D>(1, 1);
            image->wrapMode = TextureWrapMode::Clamp;
            // A damaged picture leaves the row without one; the row still reads.
            if (image->LoadImage(bytes)) picture.image = std::move(image);
        }
    }
    return picture.image ? cache_.Texture(picture.image) : 0;
}

// Paints the geometry that LayOutListDialog returns and works out no row or button positions of
// its own. The dialog must carry a list, which DrawDialog checks before calling.
void UiDrawer::DrawListDialog(const OpenDialog& dialog, int width, int height) {
    ImDrawList& dl = *ImGui::GetForegroundDrawList();
    const DialogDef& def = dialog.def;
    const DialogList& list = *dialog.list;
    const ListDialogLayout l = LayOutListDialog(width, height, dialog);
    const float s = l.scale;
    ListDialogView& view = listView_;
    // A different dialog starts with a fresh view, so the scroll and highlight of the previous one
    // do not carry over.
    if (view.dialog != dialog.id) view = ListDialogView{dialog.id};
    // Clamped on every frame and written back, since the view is changed from outside and the
    // limit moves with the window size and the rows.
    view.scroll = std::clamp(view.scroll, 0.0f, l.maxScroll());

    const ImU32 white = IM_COL32(255, 255, 255, 255), grey = IM_COL32(175, 183, 196, 255);
    const ImU32 accent = IM_COL32(235, 175, 40, 255);
    dl.AddRectFilled(ImVec2(0, 0), ImVec2(static_cast<float>(width), static_cast<float>(height)), IM_COL32(0, 0, 0, 150));
    dl.AddRectFilled(ImVec2(l.panel.x0, l.panel.y0), ImVec2(l.panel.x1, l.panel.y1), IM_COL32(34, 38, 46, 250), 10 * s);
    dl.AddRect(ImVec2(l.panel.x0, l.panel.y0), ImVec2(l.panel.x1, l.panel.y1), accent, 10 * s, 0, 2 * s);
    const float titleSize = 30 * s;
    // The title is one unwrapped line, so a long one is cut at its box.
    dl.PushClipRect(ImVec2(l.title.x0, l.title.y0), ImVec2(l.title.x1, l.title.y1), true);
    dl.AddText(font_, titleSize, ImVec2(l.title.x0, l.title.y0), white, def.title.c_str());
    dl.PopClipRect();

    dl.AddRectFilled(ImVec2(l.list.x0, l.list.y0), ImVec2(l.list.x1, l.list.y1), IM_COL32(24, 27, 33, 255), 6 * s);
    if (list.rows.empty()) {
        const float size = 24 * s;
        const std::string empty = def.message.empty() ? std::string("Nothing to choose from") : def.message;
        const ImVec2 e = font_->CalcTextSizeA(size, FLT_MAX, l.list.width() - 32 * s, empty.c_str());
        dl.AddText(font_, size, ImVec2(l.list.x0 + (l.list.width() - e.x) / 2, l.list.y0 + (l.list.height() - e.y) / 2),
                   grey, empty.c_str(), nullptr, l.list.width() - 32 * s);
    }
    const bool scrolls = l.maxScroll() > 0;
    const float barWidth = scrolls ? 10 * s : 0;
    dl.PushClipRect(ImVec2(l.list.x0, l.list.y0), ImVec2(l.list.x1, l.list.y1), true);
    for (int i = 0; i < l.rowCount; ++i) {
        const PixelBox r = l.Row(i, view.scroll);
        // Besides saving draw calls, this puts off decoding: a row's picture is only asked for
        // once the row comes into view.
        if (r.y1 < l.list.y0 || r.y0 > l.list.y1) continue;
        const DialogRow& row = list.rows[static_cast<std::size_t>(i)];
        // Room for the scroll bar is taken off here, so notes, titles and separators stay clear of
        // it.
        const float right = r.x1 - barWidth - 12 * s;
        if (i == view.highlighted)
            dl.AddRectFilled(ImVec2(r.x0 + 4 * s, r.y0 + 4 * s), ImVec2(right + 8 * s, r.y1 - 4 * s),
                             IM_COL32(92, 72, 24, 255), 6 * s);
        if (i > 0) dl.AddLine(ImVec2(r.x0 + 12 * s, r.y0), ImVec2(right, r.y0), IM_COL32(60, 66, 78, 255), 1);
        // The picture at 16:9, as the screenshots it mostly is are.
        const float ph = r.height() - 20 * s, pw = ph * 16 / 9;
        const ImVec2 p0(r.x0 + 12 * s, r.y0 + 10 * s), p1(p0.x + pw, p0.y + ph);
        // AddImage takes the top left corner first, and v runs up in these textures, so the
        // coordinates go from (0, 1) to (1, 0) to keep the picture upright. Without a texture, a
        // plain block holds the space and the text stays aligned.
        if (unsigned tex = RowTexture(dialog, i))
            dl.AddImage(ToImTexture(tex), p0, p1, ImVec2(0, 1), ImVec2(1, 0));
        else
            dl.AddRectFilled(p0, p1, IM_COL32(52, 58, 70, 255), 4 * s);
        // The title with the note beside it; the detail's lines below, the row's whole width.
        const float tx = p1.x + 16 * s;
        const float noteSize = 20 * s;
        const ImVec2 note = font_->CalcTextSizeA(noteSize, FLT_MAX, 0, row.note.c_str());
        if (!row.note.empty()) dl.AddText(font_, noteSize, ImVec2(right - note.x, r.y0 + 17 * s), grey, row.note.c_str());
        // The title gives up the note's width and a gap, so the two cannot overlap.
        const float titleRight = right - (row.note.empty() ? 0 : note.x + 16 * s);
        // A very wide note could put the right edge left of tx; the max then leaves an empty clip
        // instead of an inverted one.
        dl.PushClipRect(ImVec2(tx, r.y0), ImVec2(std::max(tx, titleRight), r.y1), true);
        dl.AddText(font_, 26 * s, ImVec2(tx, r.y0 + 12 * s), white, row.title.c_str());
        dl.PopClipRect();
        dl.PushClipRect(ImVec2(tx, r.y0), ImVec2(std::max(tx, right), r.y1), true);
        float ly = r.y0 + 46 * s;
        // Splits the detail at line breaks, with the first line larger, and stops once a line
        // would start below the row. For "a\nb" from is 0, then 2; an empty line still takes up
        // its height, and a final break adds no line.
        for (std::size_t from = 0; from < row.detail.size() && ly < r.y1;) {
            std::size_t to = row.detail.find('\n', from);
            if (to == std::string::npos) to = row.detail.size();
            const std::string line = row.detail.substr(from, to - from);
            const float size = from == 0 ? 21 * s : 18 * s;
            dl.AddText(font_, size, ImVec2(tx, ly), grey, line.c_str());
            ly += size + 5 * s;
            from = to + 1;
        }
        dl.PopClipRect();
    }
    dl.PopClipRect();
    if (scrolls) {
        // How much of the list shows, and where.
        const float track = l.list.height() - 8 * s;
        const float total = static_cast<float>(l.rowCount) * l.rowHeight;
        // The thumb is to the track as the visible height is to the whole: with a list height of
        // 408 at scale 1 and 800 pixels of rows, it is 400 * 408 / 800 = 204. The minimum keeps it
        // visible in very long lists.
        const float thumb = std::max(24 * s, track * l.list.height() / total);
        // The thumb travels only the track left over beside it, so full scroll puts its end
        // exactly at the track's end. maxScroll() is above zero in this branch, so the division
        // holds.
        const float at = l.list.y0 + 4 * s + (track - thumb) * (view.scroll / l.maxScroll());
        const float bx = l.list.x1 - barWidth - 2 * s;
        dl.AddRectFilled(ImVec2(bx, l.list.y0 + 4 * s), ImVec2(bx + barWidth - 2 * s, l.list.y1 - 4 * s),
                         IM_COL32(44, 49, 59, 255), 4 * s);
        dl.AddRectFilled(ImVec2(bx, at), ImVec2(bx + barWidth - 2 * s, at + thumb), IM_COL32(130, 138, 152, 255), 4 * s);
    }

    const float labelSize = 24 * s;
    for (std::size_t i = 0; i < l.buttons.size(); ++i) {
        const PixelBox& b = l.buttons[i];
        // Button 0 is the list's own choose button, so the dialog's buttons follow shifted by one:
        // button i shows def.buttons[i - 1].
        const bool choose = i == 0;
        // Choosing needs a highlighted row; until there is one, the button is drawn faded.
        const bool live = !choose || view.highlighted >= 0;
        const ImU32 fill = choose ? (live ? accent : IM_COL32(88, 80, 60, 255)) : IM_COL32(70, 78, 92, 255);
        dl.AddRectFilled(ImVec2(b.x0, b.y0), ImVec2(b.x1, b.y1), fill, 8 * s);
        const std::string& label = choose ? list.chooseLabel : def.buttons[i - 1].label;
        const ImVec2 e = font_->CalcTextSizeA(labelSize, FLT_MAX, 0, label.c_str());
        dl.AddText(font_, labelSize, ImVec2(b.x0 + (b.width() - e.x) / 2, b.y0 + (b.height() - e.y) / 2),
                   choose ? (live ? IM_COL32(20, 20, 24, 255) : IM_COL32(140, 132, 110, 255)) : white, label.c_str());
    }
}

// Answers from the areas stored by the last Draw, edges included, and takes the first that
// matches. Only message dialogs store any, so over a list dialog the answer is nullopt.
std::optional<std::pair<std::uint32_t, int>> UiDrawer::DialogButtonAt(float x, float y) const {
    for (const DialogButtonArea& b : dialogButtons_)
        if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1) return std::pair{b.dialog, b.index};
    return std::nullopt;
}

}  // namespace engine::window
