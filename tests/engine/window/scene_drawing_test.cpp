// The scene as the window draws it: cameras, depth, culling masks, transparency, lights,
// textures and their offsets, dynamic meshes, outlines.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/light.h"
#include "tests/engine/window/drawing_support.h"

namespace stash::testing {
namespace {

using engine::PrimitiveType;

// Turns world points into pixel positions, so that a test can sample a surface by where it stands
// in the scene.
class SceneDrawingTest : public DrawingTest {
  protected:
    // The projected point's z is dropped: sampling needs just the pixel, counted from the lower
    // left.
    Vector2 OnScreen(const engine::Camera& camera, const Vector3& world) const {
        const Vector3 p = camera.WorldToScreenPoint(world);
        return Vector2(p.x, p.y);
    }
    Vector2 Centre() const { return Vector2(float(width()) / 2, float(height()) / 2); }
};

TEST_F(SceneDrawingTest, NearerSurfacesHideFartherOnesAndCulledLayersAreNotDrawn) {
    auto& camera = MakeCamera();
    // Farther first: what shows must come from depth, not from the order of drawing.
    MakePrimitive(PrimitiveType::Cube, {0, 0, 3}, Flat(Color::blue), {4, 4, 1});
    MakePrimitive(PrimitiveType::Cube, {0, 0, 0}, Flat(Color::red), {2, 2, 1});
    // Nearest of the three, so it would cover the centre if the mask let it through.
    auto& hidden = MakePrimitive(PrimitiveType::Cube, {0, 0, -3}, Flat(Color::green), {1, 1, 1});
    hidden.setLayer(8);
    // Clears bit 8 alone, so layer 8 is skipped while the other layers are still drawn.
    camera.cullingMask = ~(1 << 8);
    Draw();
    EXPECT_TRUE(Near(At(Centre()), Color::red)) << Describe(At(Centre()));
    // A point on the blue cube's near face (z = 3 - 0.5), at x = 1.5: inside the blue half-width
    // of 2, past the red one of 1.
    EXPECT_TRUE(Near(At(OnScreen(camera, {1.5f, 0, 2.5f})), Color::blue));
    EXPECT_TRUE(Near(At(2, 2), kBackground));

    // -1 has each bit set, layer 8 included, so the same scene now shows the green cube in front.
    camera.cullingMask = -1;
    Draw();
    EXPECT_TRUE(Near(At(Centre()), Color::green));
}

TEST_F(SceneDrawingTest, TransparentSurfacesBlendOverOpaqueOnesWhateverTheirOrder) {
    MakeCamera();
    // Made before the cube behind it: drawn in this order it would blend with the background
    // instead of the blue, so the queue has to put it last.
    MakePrimitive(PrimitiveType::Quad, {0, 0, 0},
                  Flat(Color(1, 0, 0, 0.5f), engine::RenderQueue::Transparent), {3, 3, 1});
    MakePrimitive(PrimitiveType::Cube, {0, 0, 2}, Flat(Color::blue), {2, 2, 1});
    Draw();
    // Half of the red plus half of the blue behind it: (0.5, 0, 0.5).
    EXPECT_TRUE(Near(At(Centre()), Color(0.5f, 0, 0.5f, 1))) << Describe(At(Centre()));
}

TEST_F(SceneDrawingTest, OrthographicCamerasShowAFixedHeightOfTheWorld) {
    auto& camera = MakeCamera();
    camera.orthographic = true;
    camera.orthographicSize = 5;  // 10 units from bottom to top
    MakePrimitive(PrimitiveType::Cube, {0, 0, 0}, Flat(Color::white), {2, 2, 2});
    Draw();
    const int cx = width() / 2, cy = height() / 2;
    // The cube's top is at y = 1, a tenth of the 10 visible units above the centre. 0.09 of the
    // height therefore still falls on the cube and 0.11 just misses it.
    EXPECT_TRUE(Near(At(cx, cy + int(0.09f * float(height()))), Color::white));
    EXPECT_TRUE(Near(At(cx, cy + int(0.11f * float(height()))), kBackground));
}

TEST_F(SceneDrawingTest, CamerasDrawInDepthOrderIntoTheirViewports) {
    // The cameras are made in the reverse of their drawing order. Drawn as made, the red camera
    // would clear away the blue half and the sky would clear both.
    auto& right = MakeCamera();
    right.depth = 1;
    // In shares of the window: x from 0.5, width 0.5, full height, which is the right half.
    right.rect = engine::Rect(0.5f, 0, 0.5f, 1);
    right.backgroundColor = Color::blue;
    auto& whole = MakeCamera();
    whole.backgroundColor = Color::red;
    auto& sky = MakeCamera();
    sky.depth = -1;
    sky.clearFlags = engine::CameraClearFlags::Skybox;
    Draw();
    EXPECT_TRUE(Near(At(width() / 4, height() / 2), Color::red));
    EXPECT_TRUE(Near(At(3 * width() / 4, height() / 2), Color::blue));

    // Without the red camera nothing covers the sky in the left half. The samples below stay at a
    // quarter of the width, clear of the blue viewport.
    whole.setEnabled(false);
    Draw();
    // The sky fades from its horizon at the bottom to its zenith at the top.
    const Color top = At(width() / 4, height() - 2), bottom = At(width() / 4, 1);
    // The horizon has to be redder than the zenith by a clear margin, which also shows that the
    // sky is not one flat colour.
    EXPECT_GT(bottom.r, top.r + 0.2f) << Describe(top) << " " << Describe(bottom);
}

TEST_F(SceneDrawingTest, SurfacesFacingTheLightAreLitAndOthersGetTheAmbientLight) {
    MakeCamera();
    auto lit = std::make_shared<engine::Material>("Standard");
    lit->SetColor("_Color", Color::white);
    // No gloss, so that the expected colours are plain sums of ambient and diffuse light.
    lit->SetFloat("_Glossiness", 0);
    MakePrimitive(PrimitiveType::Cube, {0, 0, 0}, lit, {2, 2, 2});
    auto& sun = Make("Sun").AddComponent<engine::Light>();
    sun.type = engine::LightType::Directional;
    // White surface x 0.5 x a head-on angle of 1 adds 0.5 to each channel of the ambient colour.
    sun.intensity = 0.5f;
    const Color ambient = renderer->ambientColor();

    sun.transform().setEulerAngles({0, 0, 0});  // shining along +z, onto the face toward the camera
    Draw();
    EXPECT_TRUE(Near(At(Centre()), Color(ambient.r + 0.5f, ambient.g + 0.5f, ambient.b + 0.5f, 1)))
        << Describe(At(Centre()));

    // Half a turn about y makes it shine along -z, onto the cube's far side, so the face in view
    // keeps the ambient colour alone.
    sun.transform().setEulerAngles({0, 180, 0});  // from behind
    Draw();
    EXPECT_TRUE(Near(At(Centre()), ambient)) << Describe(At(Centre()));

    // A point light reaches only as far as its range.
    sun.type = engine::LightType::Point;
    // The cube's near face is at z = -1. From z = -2 the light is 1 unit away and reaches it; from
    // z = -5 it is 4 away, beyond the range of 3.
    sun.range = 3;
    sun.transform().setPosition({0, 0, -2});
    Draw();
    EXPECT_GT(At(Centre()).r, ambient.r + 0.2f);
    sun.transform().setPosition({0, 0, -5});
    Draw();
    EXPECT_TRUE(Near(At(Centre()), ambient));
}

TEST_F(SceneDrawingTest, EmissionAddsItsColourToALitSurfaceOnlyWhileItsKeywordIsOn) {
    MakeCamera();
    auto lit = std::make_shared<engine::Material>("Standard");
    lit->SetColor("_Color", Color(0.5f, 0.5f, 0.5f, 1));
    lit->SetFloat("_Glossiness", 0);
    // Set before the first frame, while the keyword is still off, so "dark" is measured with an
    // emission colour already present.
    lit->SetColor("_EmissionColor", Color(0.3f, 0.2f, 0, 1));
    MakePrimitive(PrimitiveType::Cube, {0, 0, 0}, lit, {2, 2, 2});
    Draw();
    const Color dark = At(Centre());

    // The primitive shares this material, so a change made here shows in the next Draw without
    // assigning it again.
    lit->EnableKeyword("_EMISSION");
    Draw();
    const Color glowing = At(Centre());
    // Measured against the first frame rather than fixed numbers, so the test does not depend on
    // how bright the unlit cube is. Blue must not move, because the emission has none.
    EXPECT_TRUE(Near(glowing, Color(dark.r + 0.3f, dark.g + 0.2f, dark.b, 1)))
        << Describe(dark) << " -> " << Describe(glowing);

    // Off again: the colour alone adds nothing.
    lit->DisableKeyword("_EMISSION");
    Draw();
    EXPECT_TRUE(Near(At(Centre()), dark)) << Describe(At(Centre()));
}

TEST_F(SceneDrawingTest, MainTextureOffsetScaleAndTintAreHonoured) {
    auto image = std::make_shared<engine::Texture>(2, 1);
    image->SetPixel(0, 0, Color::red);
    image->SetPixel(1, 0, Color::green);
    // Point sampling with clamping keeps the two texels pure: no blend where they meet, and no
    // wrapping round at the outer edges.
    image->filterMode = engine::FilterMode::Point;
    image->wrapMode = engine::TextureWrapMode::Clamp;
    image->Apply();
    struct Case {
        const char* name;
        Vector2 scale, offset;
        Color tint;
        Color left, right;
    };
    // The texture coordinate is u x scale + offset. Near the quad's centre u is about 0.5: scale
    // 0.5 gives 0.25, in the red texel, for both samples, and an offset of 0.5 moves that to 0.75,
    // in the green one. At scale 1 the two samples fall on either side of 0.5 and see one colour
    // each.
    const std::vector<Case> cases = {
        {"as it is", {1, 1}, {0, 0}, Color::white, Color::red, Color::green},
        {"the left half stretched", {0.5f, 1}, {0, 0}, Color::white, Color::red, Color::red},
        {"the right half, moved", {0.5f, 1}, {0.5f, 0}, Color::white, Color::green, Color::green},
        {"tinted through _OutColor",
         {1, 1},
         {0, 0},
         Color(0.5f, 0.5f, 0.5f, 1),
         Color(0.5f, 0, 0, 1),
         Color(0, 0.5f, 0, 1)},
    };
    MakeCamera();
    auto material = Flat(Color::white);
    material->SetTexture("_MainTexture", image);
    MakePrimitive(PrimitiveType::Quad, {0, 0, 0}, material, {4, 4, 1});
    // One material serves all the cases. Each case sets scale, offset and tint anew, so nothing is
    // left over from the one before.
    for (const Case& c : cases) {
        material->SetTextureScale("_MainTexture", c.scale);
        material->SetTextureOffset("_MainTexture", c.offset);
        material->SetColor("_OutColor", c.tint);
        Draw();
        // Ten pixels to either side of the centre, close to the line where the two texels meet at
        // scale 1.
        const Color left = At(width() / 2 - 10, height() / 2), right = At(width() / 2 + 10, height() / 2);
        EXPECT_TRUE(Near(left, c.left)) << c.name << ": " << Describe(left);
        EXPECT_TRUE(Near(right, c.right)) << c.name << ": " << Describe(right);
    }
}

// Baked light: colour x "_MainTex" on the first UVs x "_LightMap" on the second, whatever live
// light shines.
TEST_F(SceneDrawingTest, LightmappedSurfacesMultiplyTheirLightmapOnTheSecondUVs) {
    // A single texel gives the same colour at whatever UV it is sampled, so the quad's first UVs
    // do not affect the result.
    auto texel = [](const Color& c) {
        auto t = std::make_shared<engine::Texture>(1, 1);
        t->SetPixel(0, 0, c);
        t->Apply();
        return t;
    };
    auto lightmap = std::make_shared<engine::Texture>(2, 1);
    lightmap->SetPixel(0, 0, Color(0.25f, 0.25f, 0.25f, 1));
    lightmap->SetPixel(1, 0, Color::white);
    lightmap->filterMode = engine::FilterMode::Point;
    lightmap->wrapMode = engine::TextureWrapMode::Clamp;
    lightmap->Apply();
    MakeCamera();
    auto& sun = Make("Sun");
    // Strong enough to change the colours plainly if live light were applied to this material.
    sun.AddComponent<engine::Light>().intensity = 3;
    auto material = std::make_shared<engine::Material>("Lightmapped");
    material->SetColor("_Color", Color(0.5f, 1, 1, 1));
    material->SetTexture("_MainTex", texel(Color(0.8f, 0.8f, 0.4f, 1)));
    material->SetTexture("_LightMap", lightmap);
    auto& quad = MakePrimitive(PrimitiveType::Quad, {0, 0, 0}, material, {4, 4, 1});
    auto mesh = quad.GetComponent<engine::MeshFilter>()->mesh();
    std::vector<Vector2> second;
    // The second UVs run from 0.25 at the left edge to 0.75 at the right, crossing 0.5 in the
    // middle. The left half therefore samples the grey texel and the right half the white one.
    for (const Vector3& v : mesh->vertices()) second.emplace_back(v.x < 0 ? 0.25f : 0.75f, 0.5f);
    mesh->SetUVs(1, second);
    Draw();
    const Color left = At(width() / 2 - 10, height() / 2), right = At(width() / 2 + 10, height() / 2);
    // Colour x texture x lightmap: red 0.5 x 0.8 x 0.25 = 0.1, green 1 x 0.8 x 0.25 = 0.2, blue 1
    // x 0.4 x 0.25 = 0.1. On the right the lightmap is 1, so each is four times that.
    EXPECT_TRUE(Near(left, Color(0.1f, 0.2f, 0.1f, 1))) << Describe(left);
    EXPECT_TRUE(Near(right, Color(0.4f, 0.8f, 0.4f, 1))) << Describe(right);
}

TEST_F(SceneDrawingTest, AnImageThatIsMissingShowsACheckerAndIsNamedOnce) {
    // Has to exist before the first Draw, which is when the warning is written.
    engine::LogCapture log;
    MakeCamera();
    auto missing = std::make_shared<engine::Texture>();
    missing->name = "Bricks";
    auto material = Flat(Color::white);
    material->SetTexture("_MainTex", missing);
    MakePrimitive(PrimitiveType::Quad, {0, 0, 0}, material, {6, 6, 1});
    Draw();
    // A second frame with the same texture, to show that the warning is not repeated.
    Draw();
    // A square of 60 x 60 pixels about the centre. An even checker gives each colour about half of
    // it; 0.3 leaves room for where the checks' edges fall.
    const int x0 = width() / 2 - 30, y0 = height() / 2 - 30;
    const double magenta =
        Share(x0, y0, x0 + 60, y0 + 60, [](const Color& c) { return Near(c, Color(1, 0, 1, 1)); });
    const double black =
        Share(x0, y0, x0 + 60, y0 + 60, [](const Color& c) { return Near(c, Color::black); });
    EXPECT_GT(magenta, 0.3);
    EXPECT_GT(black, 0.3);
    EXPECT_EQ(log.Messages(engine::LogLevel::Warning),
              std::vector<std::string>{"texture 'Bricks' has no image; it is drawn as a checker"});
}

TEST_F(SceneDrawingTest, DynamicMeshesAreUploadedAgainOnlyWhenTheyChange) {
    MakeCamera();
    auto& object = Make("View Fan");
    auto& filter = object.AddComponent<engine::MeshFilter>();
    object.AddComponent<engine::MeshRenderer>().setSharedMaterial(Flat(Color::green));
    auto mesh = filter.mesh();
    mesh->MarkDynamic();
    // Rebuilds the mesh as a rectangle 2 units wide about x. The three calls in it still cost a
    // single upload, since the mesh is sent when it is next drawn.
    auto build = [&](float x) {
        mesh->Clear();
        mesh->SetVertices({{x - 1, -1, 0}, {x - 1, 1, 0}, {x + 1, 1, 0}, {x + 1, -1, 0}});
        mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    };
    build(-2);
    Draw();
    // Taken after the first frame, so the first upload is not counted in the comparisons below.
    const int uploads = renderer->meshUploads();
    EXPECT_TRUE(Near(At(width() / 4, height() / 2), Color::green));
    Draw();
    EXPECT_EQ(renderer->meshUploads(), uploads);
    build(2);
    Draw();
    EXPECT_EQ(renderer->meshUploads(), uploads + 1);
    // The old place must be empty: the new vertices replace the earlier ones.
    EXPECT_TRUE(Near(At(width() / 4, height() / 2), kBackground));
    EXPECT_TRUE(Near(At(3 * width() / 4, height() / 2), Color::green));
}

TEST_F(SceneDrawingTest, AnOutlinedRendererGetsARimOfItsOutlineColour) {
    auto& camera = MakeCamera();
    auto& cube = MakePrimitive(PrimitiveType::Cube, {0, 0, 0}, Flat(Color::red), {2, 2, 2});
    auto& outline = cube.AddComponent<engine::Outline>();
    outline.outlineColor = Color::yellow;
    outline.outlineWidth = 6;
    outline.Refresh();
    Draw();
    // Just right of the silhouette's right edge.
    const Vector2 edge = OnScreen(camera, {1, 0, -1});
    EXPECT_TRUE(Near(At(edge + Vector2(3, 0)), Color::yellow)) << Describe(At(edge + Vector2(3, 0)));
    EXPECT_TRUE(Near(At(Centre()), Color::red));
    EXPECT_TRUE(Near(At(edge + Vector2(12, 0)), kBackground));

    // Disabling is enough to drop the rim; no Refresh is needed.
    outline.setEnabled(false);
    Draw();
    EXPECT_TRUE(Near(At(edge + Vector2(3, 0)), kBackground));
}

}  // namespace
}  // namespace stash::testing
