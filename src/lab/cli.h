// The command line of kelvarium-lab: the commands `run` and `sweep`, their options with defaults
// from the shipped configuration, the checks of every value before any simulation starts, the
// files each command writes, and Ctrl-C. Exit status: 0 done, 1 an error while running, 2 a bad
// argument or an output folder that cannot be written, 130 interrupted.
#pragma once

namespace kelvarium::lab {

int lab_main(int argc, char** argv);

}  // namespace kelvarium::lab
