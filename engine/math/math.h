#pragma once
// Module math: vectors, quaternions, matrices, colours, curves and geometry; builds on glm only.
// The engine's math: one include for gameplay code.
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/geometry.h"
#include "engine/math/matrix.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"
