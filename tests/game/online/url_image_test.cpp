/*
 * Downloads pictures from a local HTTP server and checks what the UI image shows afterwards. A
 * good PNG becomes the image's override sprite with a pivot on whole pixels, while a failed
 * download leaves the authored sprite and logs the address. The server listens on its own thread,
 * and the tests run engine frames until the sprite or a log entry appears.
 */
#include "game/online/url_image.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <stb_image_write.h>

#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/ui/image.h"

namespace {

std::string Png(int width, int height) {
    // Four bytes per pixel, all 200, so the picture is an even grey with partial alpha.
    std::vector<unsigned char> rgba(std::size_t(width) * std::size_t(height) * 4, 200);
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

struct UrlImageFixture : ::testing::Test {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    engine::Engine engine;

    void SetUp() override {
        server.Get("/banner.png", [](const httplib::Request&, httplib::Response& res) { res.set_content(Png(5, 3), "image/png"); });
        // A valid PNG, but 5000 pixels wide, which the downloader is expected to turn down.
        server.Get("/huge.png", [](const httplib::Request&, httplib::Response& res) { res.set_content(Png(5000, 1), "image/png"); });
        server.Get("/page", [](const httplib::Request&, httplib::Response& res) { res.set_content("<html></html>", "text/html"); });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void TearDown() override {
        server.stop();
        thread.join();
    }

    // A banner with its authored picture, and the downloader pointed at `path`.
    std::pair<URLImage*, engine::Image*> Banner(const std::string& url) {
        engine::GameObject* target = engine::GameObject::Create("Banner");
        auto* image = target->AddComponent<engine::Image>();
        image->sprite = "UI/BannerPlaceholder";
        engine::GameObject* holder = engine::GameObject::Create("Downloader");
        auto* downloader = holder->AddComponent<URLImage>();
        // The downloader sits on another object and reaches the image through this reference.
        downloader->image = target;
        downloader->url = url;
        return {downloader, image};
    }
    // Gives up silently after 1000 frames, so callers have to check the awaited result themselves.
    void RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 1000 && !done(); ++i) {
            engine.RunFrame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

TEST_F(UrlImageFixture, ADownloadedPictureReplacesTheAuthoredOneWithAWholeNumberPivot) {
    auto [downloader, image] = Banner(Url("/banner.png"));
    RunUntil([&] { return !image->overrideSprite.empty(); });
    ASSERT_TRUE(downloader->tex);
    EXPECT_EQ(downloader->tex->width(), 5);
    auto sprite = engine::RenderSystem::Get().sprites().Find(image->overrideSprite);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->rect().width, 5);
    // Half of 5 is cut to 2, so the normalised pivot is 2/5 = 0.4, not 0.5; for the height of 3 it
    // is 1/3.
    EXPECT_FLOAT_EQ(sprite->pivot().x * 5, 2) << "a width of 5 pivots at 2";
    EXPECT_FLOAT_EQ(sprite->pivot().y * 3, 1);
    EXPECT_EQ(image->activeSprite(), image->overrideSprite);
}

TEST_F(UrlImageFixture, AFailedDownloadLeavesTheAuthoredPicture) {
    // In order: a path the server does not have, a page that is no picture, a picture too wide,
    // and a port where no connection is expected.
    const std::string urls[] = {Url("/missing.png"), Url("/page"), Url("/huge.png"), "http://127.0.0.1:1/x.png"};
    for (const std::string& url : urls) {
        // A new capture for each address, so the wait ends on this download's entry and not on an
        // earlier one.
        engine::LogCapture log;
        auto [downloader, image] = Banner(url);
        RunUntil([&] { return !log.entries().empty(); });
        // A few more frames, so a sprite change that came after the log entry would still be
        // caught.
        engine.RunFrames(3);
        EXPECT_EQ(image->activeSprite(), "UI/BannerPlaceholder") << url;
        EXPECT_FALSE(downloader->tex) << url;
        ASSERT_FALSE(log.entries().empty()) << url;
        EXPECT_NE(log.entries().front().message.find(url), std::string::npos) << log.entries().front().message;
    }
}

}  // namespace
