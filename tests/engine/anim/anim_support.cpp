/*
 * Registers the sink's operations under the names animation events use, and the recorder.
 */
#include "anim_support.h"

#include "engine/data/registry.h"

ENGINE_REGISTER(stash::testing::EventSink) {
    type.Op("Record", &stash::testing::EventSink::Record);
    type.Op("Ping", &stash::testing::EventSink::Ping);
}
ENGINE_REGISTER(stash::testing::StateRecorder) {}
