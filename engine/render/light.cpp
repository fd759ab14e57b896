/*
 * Registers the light component, whose data and fields need no further code.
 */
#include "engine/render/light.h"

#include "engine/data/registry.h"

ENGINE_REGISTER(engine::Light) {}
