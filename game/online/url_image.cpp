/*
 * Start launches one coroutine that fetches the picture, checks its dimensions, decodes it and
 * wraps it in a sprite for the target image. Every failure ends the coroutine before the target's
 * override sprite is touched. The texture and sprite are stored in members, which keep them alive
 * after the coroutine ends.
 */
#include "game/online/url_image.h"

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/render/render_system.h"
#include "engine/ui/image.h"
#include "services/http/http_client.h"

ENGINE_REGISTER_COMPONENT(URLImage) {
    type.Field<&URLImage::image>("image").Field<&URLImage::url>("url");
}

void URLImage::Start() { StartCoroutine(DownloadImage(url)); }

engine::Routine URLImage::DownloadImage(std::string address) {
    services::HttpCall call = services::HttpClient::Current().Get(address);
    co_await call.operation();
    const services::HttpResponse& response = call.response();
    if (!response.succeeded()) {
        engine::Log::Error("URLImage " + address + ": " + response.error);
        co_return;
    }
    // A view into the response body, not a copy, so `call` must live until LoadImage has finished.
    std::span bytes(reinterpret_cast<const std::uint8_t*>(response.body.data()), response.body.size());
    int width = 0, height = 0;
    // The size is read from the encoded bytes first, so that an oversized picture is refused
    // before memory is spent on decoding it.
    if (!engine::Texture2D::ReadImageSize(bytes, width, height)) {
        engine::Log::Error("URLImage " + address + ": the reply is no image");
        co_return;
    }
    if (width > kMaxSide || height > kMaxSide) {
        engine::Log::Error("URLImage " + address + ": a " + std::to_string(width) + "x" + std::to_string(height) +
                           " picture is larger than " + std::to_string(kMaxSide) + " on a side");
        co_return;
    }
    // The 1x1 size is only a placeholder that LoadImage replaces. `tex` is assigned after decoding
    // succeeds, so a failure keeps its former value.
    auto downloaded = std::make_shared<engine::Texture2D>(1, 1);
    downloaded->name = address;
    if (!downloaded->LoadImage(bytes)) co_return;
    tex = downloaded;
    // Each half is a whole number before it becomes a float: a width of 5 pivots at 2.
    const float pivotX = float(tex->width() / 2), pivotY = float(tex->height() / 2);
    // The pivot is passed as a fraction of the size: a width of 5 gives 2 / 5 = 0.4.
    sprite_ = engine::Sprite::Create(tex, {0, 0, float(tex->width()), float(tex->height())},
                                     {pivotX / float(tex->width()), pivotY / float(tex->height())});
    engine::GameObject* target = image.Get();
    engine::Image* ui = target ? target->GetComponent<engine::Image>() : nullptr;
    if (!ui) {
        engine::Log::Error("URLImage " + address + ": no image to show the picture in");
        co_return;
    }
    ui->overrideSprite = engine::RenderSystem::Get().sprites().KeyOf(sprite_);
}
