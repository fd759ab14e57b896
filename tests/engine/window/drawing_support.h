#pragma once
// A hidden window to draw the test world into, and ways to read what was drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/screen.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/window/gl/gl_renderer.h"
#include "engine/render/png_writer.h"
#include "engine/window/window.h"
#include "tests/engine/window/virtual_display.h"
#include "tests/support/near.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

inline std::string Describe(const Color& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// The colour's share of each channel: the same under brighter or dimmer light.
inline Vector3 Chroma(const Color& c) {
    const float sum = c.r + c.g + c.b;
    return sum > 1e-4f ? Vector3(c.r, c.g, c.b) / sum : Vector3(1.0f / 3.0f);
}

inline bool SameHue(const Color& a, const Color& b, float tolerance = 0.035f) {
    const Vector3 d = Chroma(a) - Chroma(b);
    return std::abs(d.x) <= tolerance && std::abs(d.y) <= tolerance && std::abs(d.z) <= tolerance;
}

// Where the frames of the drawing tests are kept (in the build folder, for looking at).
inline std::filesystem::path ScreenshotDir() {
    return STASH_SCREENSHOT_DIR;
}

class DrawingTest : public WorldTest {
  protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 300;
    static inline const Color kBackground{0.1f, 0.1f, 0.12f, 1.0f};

    void SetUp() override {
        if (!VirtualDisplay::Ensure()) GTEST_SKIP() << "no display, and no Xvfb to start one";
        WorldTest::SetUp();
        engine::WindowOptions options;
        options.visible = false;
        options.resizable = false;
        options.width = kWidth;
        options.height = kHeight;
        window = std::make_unique<engine::Window>(options);
        renderer = std::make_unique<engine::GLRenderer>();
    }

    void TearDown() override {
        renderer.reset();
        window.reset();
        WorldTest::TearDown();
        engine::Screen::Reset();
    }

    int width() const { return window->pixelWidth(); }
    int height() const { return window->pixelHeight(); }

    // Runs a frame (the interface fits the screen and lays out) and draws it; the picture is
    // kept under the test's name.
    const engine::Texture& Draw() {
        Tick();
        renderer->Render(width(), height());
        frame = renderer->ReadPixels();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        engine::WritePng(
            ScreenshotDir() / (std::string(info->test_suite_name()) + "." + info->name() + ".png"), *frame);
        return *frame;
    }

    Color At(int x, int y) const { return frame->GetPixel(x, y); }
    Color At(Vector2 p) const { return At(int(p.x), int(p.y)); }

    // Share of the pixels of [x0, x1) x [y0, y1) that match.
    template <class F>
    double Share(int x0, int y0, int x1, int y1, F&& matches) const {
        int hit = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all)
                if (matches(At(x, y))) ++hit;
        return all ? double(hit) / all : 0.0;
    }

    engine::Camera& MakeCamera(const Vector3& position = {0, 0, -10}, const Vector3& euler = {0, 0, 0}) {
        auto& object = Make("Camera");
        object.transform().setPosition(position);
        object.transform().setEulerAngles(euler);
        auto& camera = object.AddComponent<engine::Camera>();
        camera.clearFlags = engine::CameraClearFlags::SolidColor;
        camera.backgroundColor = kBackground;
        return camera;
    }

    // A material drawn exactly in its colour (no light).
    static std::shared_ptr<engine::Material> Flat(const Color& color,
                                                  int queue = engine::RenderQueue::Geometry) {
        auto material = std::make_shared<engine::Material>("Unlit/Color");
        material->SetColor("_Color", color);
        material->renderQueue = queue;
        return material;
    }

    engine::GameObject& MakePrimitive(engine::PrimitiveType type, const Vector3& position,
                                      std::shared_ptr<engine::Material> material,
                                      const Vector3& scale = {1, 1, 1}) {
        auto& object = engine::CreatePrimitive(type);
        object.transform().setPosition(position);
        object.transform().setLocalScale(scale);
        object.GetComponent<engine::MeshRenderer>()->setSharedMaterial(std::move(material));
        return object;
    }

    // A root canvas at 1:1 with the screen.
    engine::Canvas& MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        auto& canvas = Make(name).AddComponent<engine::Canvas>();
        canvas.sortingOrder = sortingOrder;
        return canvas;
    }

    // An image covering [min, max] of its parent's rect, from the parent's lower-left corner.
    engine::Image& MakeImage(const std::string& name, engine::Transform& parent, Vector2 min, Vector2 max,
                             const Color& color) {
        auto& object = engine::GameObject::Create(name, parent);
        auto& rect = engine::EnsureRectTransform(object);
        rect.setAnchorMin({0, 0});
        rect.setAnchorMax({0, 0});
        rect.setPivot({0, 0});
        rect.setSizeDelta(max - min);
        rect.setAnchoredPosition(min);
        auto& image = object.AddComponent<engine::Image>();
        image.color = color;
        return image;
    }

    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::GLRenderer> renderer;
    std::shared_ptr<engine::Texture> frame;
};

}  // namespace stash::testing
