// The keys of the configuration without which the program cannot start,
// checked once at start-up so that a broken file is reported by name
// instead of failing somewhere later.
#pragma once

namespace kelvarium {

class ConfigLoader;

// Throws DataFileError naming the file and the problem when "FPS",
// "language" or "language_files" is missing or of the wrong kind, when "FPS"
// is not a number from 1 to 1000, when a wall's temperature in
// "wall_temperatures" (a start value or a bound) is not above 0 and at most
// 100000 K or its bounds are not in order, or when the current language has
// no readable language file.
void validate_app_config(ConfigLoader& config);

}  // namespace kelvarium
