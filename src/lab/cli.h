// The command line of kelvarium-lab: the commands `run`, `sweep` (whole, or one shard of it) and
// `merge` (the shards of one sweep joined), their options with defaults from the shipped
// configuration, the checks of every value before any simulation starts, the files each command
// writes, and Ctrl-C. Exit status: 0 done, 1 an error while running, 2 a bad argument, an output
// folder that cannot be written or shards that do not make one sweep, 130 interrupted.
#pragma once

namespace kelvarium::lab {

int lab_main(int argc, char** argv);

}  // namespace kelvarium::lab
