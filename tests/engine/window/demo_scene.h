#pragma once
// A small event-like scene built in code for the window tests and the drawing
// benchmark: ground, a car (body, cabin, four wheels), a sun, a main camera, tyre
// smoke, a plate in world text, and an interface with a button at a known rectangle.

#include "engine/render/particle_system.h"
#include "engine/ui/button.h"
#include "engine/ui/rect.h"
#include "engine/ui/slider.h"

namespace engine::test {

struct DemoScene {
    Button* button = nullptr;
    ParticleSystem* smoke = nullptr;
    Rect buttonRect;          // screen pixels from the bottom left
    Slider* slider = nullptr;
    Rect sliderRect;
    int clicks = 0;
};

// Builds the scene in the current Engine for a screen of width x height pixels.
// The returned object must outlive the button (its handler counts into it).
void BuildDemoScene(DemoScene& scene, int width, int height);

}  // namespace engine::test
