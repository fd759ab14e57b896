/*
 * Registers three test types with the engine; Target also gets named operations, and its two Set
 * entries differ only in argument type.
 */
#include "test_types.h"

#include "engine/data/registry.h"

using stash::testing::Kind;
using stash::testing::Probe;
using stash::testing::Target;

ENGINE_REGISTER(Probe) {}
ENGINE_REGISTER(Kind) {}
ENGINE_REGISTER(Target) {
    type.Op("Ping", &Target::Ping);
    type.Op("Set", [](Target& t, int n) { t.Set(n); });
    type.Op("Set", [](Target& t, float f) { t.Set(f); });
    type.Op("Say", &Target::Say);
    type.Op("Toggle", &Target::Toggle);
    type.Op("Link", &Target::Link);
}
