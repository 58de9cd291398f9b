// Geometry of the first monitor, as the video layer reports it.
#pragma once

#include <optional>

#include "platform/geometry.h"

namespace kelvarium {

// Size of the first monitor in pixels; nullopt when the video layer knows
// no monitor. Needs an initialised video subsystem.
std::optional<Size> first_monitor_size();
// The current desktop mode of the first display; nullopt when unknown or zero.
std::optional<Size> desktop_size();

}  // namespace kelvarium
