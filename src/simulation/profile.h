// The gas in equal strips across the box, from the hot wall to the cold one: how many disks each
// strip holds and their kinetic energy, which give the strip's temperature and density. One
// definition serves the lab's profiles and the demo's live profile.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "simulation/simulation.h"

namespace kelvarium {

// The strip of the box (0 … bins − 1) that a disk at x stands in; a disk on or beyond a wall
// counts in the strip next to it.
int profile_strip(double x, double box_width, int bins);

// Adds the gas as it stands to `count` and `energy`, strip by strip; both are made `bins` long
// when they are not.
void add_profile_sample(const Simulation& gas, int bins, std::vector<double>& count,
                        std::vector<double>& energy);

// The gas is sampled on every this many steps, by the lab over its measurement and by the live
// profile since it was last reset, so that both see the same states of the same gas.
// Neighbouring steps hardly differ, and binning every disk at every step would cost a tenth of
// the step itself.
inline constexpr int PROFILE_SAMPLE_STEPS = 5;

// The kinetic temperature of disks that hold `energy` together: energy / (count · kB), the
// temperature of the gas (two degrees of freedom per disk); NaN when there are none.
double strips_temperature(double count, double energy);

// The profile over the last `window` time units of the gas, for a live display: the samples
// taken in (t − window, t], t being the gas's time after its latest step. At small steps a
// sample waits for half the usual time between samples too, so memory stays small at any speed.
class MovingProfile {
  public:
    MovingProfile(int bins, double window);

    // Forgets every sample: a new gas, or a changed one.
    void reset();
    // Called after every step of the gas, with the gas's own clock: samples the gas on every
    // PROFILE_SAMPLE_STEPS-th step and forgets the samples that left the window. A clock that
    // went back is a new gas.
    void add(const Simulation& gas, double t);

    int bins() const { return bins_; }
    double window() const { return window_; }
    // The time the window has been filling since the last reset, up to the window.
    double collected() const;
    // Samples in the window.
    std::size_t samples() const { return samples_.size(); }
    // Strip temperature in K and density in disks per unit area, NaN for a strip no disk
    // crossed in the window.
    double temperature(int strip) const;
    double density(int strip) const;

  private:
    struct Sample {
        double time;
        std::vector<double> count;
        std::vector<double> energy;
    };
    int bins_;
    double window_;
    double strip_area_ = 0.0;
    std::deque<Sample> samples_;
    std::vector<double> count_;
    std::vector<double> energy_;
    long dropped_ = 0;
    int steps_since_sample_ = 0;
    // The gas's time at the first step after the last reset, and after the latest step.
    double first_time_ = 0.0;
    double last_time_ = 0.0;
    bool started_ = false;

    void _sum_again();
};

}  // namespace kelvarium
