#pragma once
// Lights as data: kind, colour, intensity, range, spot angle, shadows, and what baking left on
// them (read by templates that carry their own lightmaps).
#include "engine/data/fields.h"
#include "engine/scene/game_object.h"

namespace engine {

enum class LightType { Spot = 0, Directional = 1, Point = 2, Area = 3 };
ENGINE_ENUM_NAMES(LightType, {LightType::Spot, "Spot"}, {LightType::Directional, "Directional"},
                  {LightType::Point, "Point"}, {LightType::Area, "Area"})
enum class LightShadows { None, Hard, Soft };
ENGINE_ENUM_NAMES(LightShadows, {LightShadows::None, "None"}, {LightShadows::Hard, "Hard"},
                  {LightShadows::Soft, "Soft"})

struct LightBakingOutput {
    int lightmapBakeType = 4;  // 1 baked, 2 mixed, 4 realtime
    int mixedLightingMode = 0;
    bool isBaked = false;

    template <class V>
    void Fields(V& v) {
        v("lightmapBakeType", lightmapBakeType);
        v("mixedLightingMode", mixedLightingMode);
        v("isBaked", isBaked);
    }
};

class Light : public Behaviour {
  public:
    LightType type = LightType::Directional;
    float intensity = 1.0f;
    float range = 10.0f;
    float spotAngle = 30.0f;
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1.0f;
    int cullingMask = -1;
    LightBakingOutput bakingOutput;

    Color color() const { return color_; }
    void setColor(const Color& c) { color_ = c; }

    template <class V>
    void Fields(V& v) {
        v("lightType", type);  // "type" names the component in documents
        v("color", color_);
        v("intensity", intensity);
        v("range", range);
        v("spotAngle", spotAngle);
        v("shadows", shadows);
        v("shadowStrength", shadowStrength);
        v("cullingMask", cullingMask);
        v("bakingOutput", bakingOutput);
    }

  private:
    Color color_ = Color::white;
};

}  // namespace engine
