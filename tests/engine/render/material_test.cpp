/*
 * Checks that a renderer edits its own copies of a material and leaves the loaded asset alone,
 * that material properties answer under several names, and that image bytes are decoded or
 * refused. The tests write small JSON and PNG files into the fixture's content folder, load them
 * through Resources and read the results back. One PNG serves both image tests: the first loads it
 * from disk through the resource path, the second patches its header in memory and hands the bytes
 * straight to a texture.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "tests/support/world_fixture.h"

namespace stash::testing {
namespace {

using engine::Color;
using engine::Material;
using engine::Vector2;

// 2 x 2 RGBA: top row red, green; bottom row blue, half-transparent white.
const std::vector<uint8_t> kPng = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d,
    0x24, 0x00, 0x00, 0x00, 0x13, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0,
    0x1f, 0x0c, 0x81, 0x34, 0x08, 0x34, 0x00, 0x00, 0x49, 0x49, 0x09, 0x78, 0x28, 0xa0, 0xdb, 0x77,
    0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

class MaterialTest : public ContentFolderTest {};

TEST_F(MaterialTest, RendererCopiesLeaveTheAssetUntouched) {
    WriteResourceFile("Materials/Mission.json", R"({"type": "Material", "shader": "Lit", "renderQueue": 2450,
        "colors": {"_OutColor": "#FF0000FF"}, "floats": {"_Glossiness": 0.5},
        "textures": {"_MainTexture": {"offset": [0.25, 0], "scale": [2, 2]}}, "keywords": ["_EMISSION"]})");
    auto asset = engine::Resources::Load<Material>("Materials/Mission");
    ASSERT_NE(asset, nullptr);
    auto& a = engine::CreatePrimitive(engine::PrimitiveType::Cube, "A");
    auto& b = engine::CreatePrimitive(engine::PrimitiveType::Cube, "B");
    auto* ra = a.GetComponent<engine::Renderer>();
    auto* rb = b.GetComponent<engine::Renderer>();
    // The same asset fills both slots of one renderer and the slot of another, so the test can
    // tell copying per slot from copying per asset or per renderer.
    ra->setSharedMaterials({asset, asset});
    rb->setSharedMaterial(asset);

    // Calling materials() changes the renderer: the first call replaces its shared materials with
    // copies, and later calls return those same copies. The comparisons below are between
    // pointers, so equal means the same objects.
    const auto own = ra->materials();
    ASSERT_EQ(own.size(), 2u);
    EXPECT_NE(own[0], asset);
    EXPECT_NE(own[0], own[1]) << "one copy per slot";
    EXPECT_EQ(ra->materials(), own) << "made once";
    EXPECT_EQ(ra->sharedMaterials(), own) << "the copies took the assets' places";
    EXPECT_EQ(rb->sharedMaterial(), asset);

    // A colour, a texture offset and a keyword are changed because a shallow copy could share any
    // of them with the asset. The other slot's copy has to stay red as well.
    own[0]->SetColor("_OutColor", Color::green);
    own[0]->SetTextureOffset("_MainTexture", Vector2(0.5f, 0.5f));
    own[0]->DisableKeyword("_EMISSION");
    EXPECT_EQ(asset->GetColor("_OutColor"), Color::red);
    EXPECT_EQ(asset->GetTextureOffset("_MainTexture"), Vector2(0.25f, 0.0f));
    EXPECT_TRUE(asset->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(own[1]->GetColor("_OutColor"), Color::red);

    // A copy carries every property.
    Material copy(*asset);
    EXPECT_EQ(copy.shader, "Lit");
    EXPECT_EQ(copy.renderQueue, 2450);
    EXPECT_FLOAT_EQ(copy.GetFloat("_Glossiness"), 0.5f);
    EXPECT_EQ(copy.GetTextureScale("_MainTexture"), Vector2(2.0f, 2.0f));
    // Unlike the values above, the resource path is not carried over: a copy does not count as the
    // loaded asset.
    EXPECT_TRUE(copy.resourcePath().empty());
}

TEST_F(MaterialTest, PropertiesByNameAndTheMainOnes) {
    for (const char* property : {"_MainTex", "_BaseMap", "_MainTexture"}) {
        SCOPED_TRACE(property);
        Material m("Lit");
        auto texture = std::make_shared<engine::Texture>(4, 4);
        // The texture is set before the offset, so that setMainTextureOffset finds this property
        // as the main one and writes to it.
        m.SetTexture(property, texture);
        m.setMainTextureOffset(Vector2(0.1f, 0.2f));
        EXPECT_EQ(m.mainTexture(), texture);
        EXPECT_EQ(m.GetTextureOffset(property), Vector2(0.1f, 0.2f)) << "the main texture is that property";
        // A single name in the list shows that the main-texture calls used the existing property
        // and did not add a second one under another name.
        EXPECT_EQ(m.GetTexturePropertyNames(), std::vector<std::string>{property});
    }
    Material m;
    // Reading an unset property gives a default, black or a scale of 1, and does not create it:
    // HasProperty is still false after the two reads.
    EXPECT_EQ(m.GetColor("_Missing"), Color::black);
    EXPECT_EQ(m.GetTextureScale("_Missing"), Vector2(1.0f));
    EXPECT_FALSE(m.HasProperty("_Missing"));
    // With only _BaseColor set, color() reads it and setColor() writes back to the same property.
    m.SetColor("_BaseColor", Color::yellow);
    EXPECT_EQ(m.color(), Color::yellow);
    m.setColor(Color::cyan);
    EXPECT_EQ(m.GetColor("_BaseColor"), Color::cyan);
    const auto before = m.version();
    m.EnableKeyword("_EMISSION");
    // Enabling a keyword twice keeps one entry. The version has to rise by at least one; whether
    // the second call raises it again is left open.
    m.EnableKeyword("_EMISSION");
    EXPECT_EQ(m.shaderKeywords(), std::vector<std::string>{"_EMISSION"});
    EXPECT_GT(m.version(), before);
}

TEST_F(MaterialTest, DestroyingACopyIsExplicitAndAssetsRefuse) {
    WriteResourceFile("Materials/Plain.json", R"({"type": "Material"})");
    auto asset = engine::Resources::Load<Material>("Materials/Plain");
    auto copy = std::make_shared<Material>(*asset);
    // Destroy marks the object dead without freeing it: the shared_ptr still holds the memory, so
    // IsAlive can be asked, while the Ref already reads as empty.
    engine::Ref<Material> ref(copy.get());
    engine::Destroy(*copy);
    EXPECT_FALSE(copy->IsAlive());
    EXPECT_FALSE(ref);
    // The capture starts before the call it watches. Destroying a loaded asset is refused with a
    // logged error, not an exception, and the asset stays alive.
    engine::LogCapture log;
    engine::Destroy(asset);
    EXPECT_TRUE(asset->IsAlive());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "shared asset"));
}

TEST_F(MaterialTest, TexturesFromPngAndSpritesOverThem) {
    // The string is built from a pair of iterators because the image contains zero bytes, at which
    // a C string would end.
    WriteResourceFile("Textures/Icons.png", std::string(kPng.begin(), kPng.end()));
    WriteResourceFile("Sprites/Coin.json",
                      R"({"type": "Sprite", "texture": "Textures/Icons", "pivot": [0, 0]})");
    auto texture = engine::Resources::Load<engine::Texture>("Textures/Icons");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->width(), 2);
    EXPECT_EQ(texture->height(), 2);
    EXPECT_EQ(texture->GetPixel(0, 1), Color::red) << "rows count from the bottom";
    EXPECT_EQ(texture->GetPixel(1, 1), Color::green);
    EXPECT_EQ(texture->GetPixel(0, 0), Color::blue);
    EXPECT_NEAR(texture->GetPixel(1, 0).a, 128.0f / 255.0f, 1e-6f);
    // Valid coordinates for a width of 2 are 0 and 1, so x = 2 is the first one outside.
    EXPECT_THROW(texture->GetPixel(2, 0), std::out_of_range);

    auto sprite = engine::Resources::Load<engine::Sprite>("Sprites/Coin");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->texture, texture);
    EXPECT_EQ(sprite->rect, engine::Rect(0, 0, 2, 2)) << "the whole texture without a rect";
    EXPECT_EQ(sprite->pivotPixels(), Vector2(0.0f));

    engine::Texture broken;
    const std::vector<uint8_t> junk = {1, 2, 3, 4};
    // Bytes that are no image give false and leave the texture without pixels. Exceeding the size
    // limit throws instead, as the next test shows.
    EXPECT_FALSE(broken.LoadImage(junk));
    EXPECT_FALSE(broken.HasPixels());
    // The rect starts at 1 and is 2 wide and high, so it would reach 3 in a texture that ends at
    // 2.
    EXPECT_THROW(engine::Sprite::Create(texture, engine::Rect(1, 1, 2, 2)), std::invalid_argument);
}

// A 69-byte image claiming 30,000 x 30,000 pixels once made the loader allocate 4 GB before
// decoding: the header's size is checked against the project's limit first.
TEST_F(MaterialTest, AnImageOverTheSizeLimitIsRefusedBeforeDecoding) {
    // This is the CRC-32 that PNG chunks use, computed bit by bit. 0u - (c & 1u) is a mask: all
    // ones when the low bit is set, zero otherwise, so the polynomial is mixed in only for a set
    // bit.
    auto crc32 = [](const uint8_t* p, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    // A PNG header stores width at bytes 16 to 19 and height at 20 to 23, highest byte first. For
    // 30000, which is 0x7530, the shifts 24, 16, 8 and 0 give 00 00 75 30.
    auto claiming = [&](uint32_t width, uint32_t height) {
        std::vector<uint8_t> png = kPng;
        for (int i = 0; i < 4; ++i) {
            png[16 + i] = uint8_t(width >> (24 - 8 * i));
            png[20 + i] = uint8_t(height >> (24 - 8 * i));
        }
        const uint32_t crc = crc32(png.data() + 12, 17);  // "IHDR" and its 13 bytes
        // The checksum follows the 17 bytes it covers, at 12 + 17 = 29. Without a fresh one, a
        // decoder could reject the image for its checksum and the size check would not be what is
        // tested.
        for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
        return png;
    };
    engine::Texture texture;
    try {
        texture.LoadImage(claiming(30000, 30000));
        // Reached only when LoadImage returns normally, with either result: an oversized image
        // must throw.
        FAIL() << "decoded";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("30000 x 30000 pixels, more than the 8192"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(texture.HasPixels());
    // One side over by a single pixel is enough, even though 2 x 8193 is a small image: the limit
    // applies to each side, not to the area.
    EXPECT_THROW(texture.LoadImage(claiming(2, 8193)), std::runtime_error);
    // Within the limit the same trick is only a broken image.
    EXPECT_FALSE(texture.LoadImage(claiming(3000, 2)));
    // The same texture object then loads the real image, so earlier refusals leave nothing behind
    // that blocks a later load.
    ASSERT_TRUE(texture.LoadImage(kPng));
    EXPECT_EQ(texture.GetPixel(0, 1), Color(1, 0, 0, 1)) << "the file's top row is the texture's top row";
}

}  // namespace
}  // namespace stash::testing
