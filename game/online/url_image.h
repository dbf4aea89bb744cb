#pragma once
// URLImage: shows a picture downloaded from `url` in the user-interface image of
// `image`, once, when the object starts. A failed download leaves the image as
// it was.

#include <memory>
#include <string>

#include "engine/core/behaviour.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/render/texture.h"

class URLImage final : public engine::Behaviour {
public:
    std::shared_ptr<engine::Texture2D> tex;   // the downloaded texture
    engine::Ref<engine::GameObject> image;    // its Image shows the picture
    std::string url;

    // Pictures larger than this on a side are refused before they are decoded.
    static constexpr int kMaxSide = 4096;

    void Start() override;

private:
    engine::Routine DownloadImage(std::string address);
    std::shared_ptr<engine::Sprite> sprite_;  // kept alive while the image shows it
};
