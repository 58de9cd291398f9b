/*
 * Bins the gas into equal strips along x and keeps a moving window of such binned samples for a
 * live display. add_profile_sample places each disk in its strip with profile_strip and adds one
 * to the strip's count and the disk's kinetic energy to its energy. MovingProfile::add takes such
 * a sample every PROFILE_SAMPLE_STEPS steps and adds it to running sums. It then subtracts and
 * drops samples that have left the window, and it rebuilds the sums from the stored samples every
 * RESUM_EVERY drops. temperature and density only read those sums.
 */
#include "simulation/profile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvarium {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// At small steps a sample also waits for half the time that PROFILE_SAMPLE_STEPS steps of the
// base length take.
constexpr double MIN_SAMPLE_SPACING = 0.5 * PROFILE_SAMPLE_STEPS * TIME_STEP;
// Running sums lose a little to rounding as samples come and go; they are added up afresh from
// the samples this often.
constexpr long RESUM_EVERY = 1000;

}  // namespace

int profile_strip(double x, double box_width, int bins) {
    // Truncation picks the strip; e.g. W = 2, bins = 10 and x = 1.05 give strip 5, while x = W
    // gives 10 and is clamped to 9, and a negative x goes to 0.
    return std::clamp(static_cast<int>(x / box_width * bins), 0, bins - 1);
}

void add_profile_sample(const Simulation& gas, int bins, std::vector<double>& count,
                        std::vector<double>& energy) {
    count.resize(static_cast<std::size_t>(bins), 0.0);
    energy.resize(static_cast<std::size_t>(bins), 0.0);
    const double W = gas.get_box_width();
    const ParticleRows& r = gas.r();
    const ParticleRows& v = gas.v();
    const std::vector<double>& m = gas.m();
    for (std::size_t i = 0; i < m.size(); ++i) {
        const int strip = profile_strip(r.x[i], W, bins);
        count[strip] += 1.0;
        energy[strip] += 0.5 * m[i] * (v.x[i] * v.x[i] + v.y[i] * v.y[i]);
    }
}

double strips_temperature(double count, double energy) {
    // E.g. 4 disks holding 2.4e-5 give 2.4e-5 / (4 · 3e-6) = 2 K.
    return count > 0.0 ? energy / (count * kB) : NaN;
}

MovingProfile::MovingProfile(int bins, double window)
    : bins_(std::max(bins, 1)), window_(std::max(window, 0.0)) {
    reset();
}

void MovingProfile::reset() {
    samples_.clear();
    count_.assign(static_cast<std::size_t>(bins_), 0.0);
    energy_.assign(static_cast<std::size_t>(bins_), 0.0);
    dropped_ = 0;
    steps_since_sample_ = 0;
    started_ = false;
    first_time_ = last_time_ = 0.0;
}

void MovingProfile::add(const Simulation& gas, double t) {
    if (started_ && t < last_time_)
        reset();  // the clock went back: a new gas
    if (!started_) {
        started_ = true;
        first_time_ = t;
    }
    last_time_ = t;
    ++steps_since_sample_;
    const bool due =
        steps_since_sample_ >= PROFILE_SAMPLE_STEPS &&
        (samples_.empty() || t - samples_.back().time >= MIN_SAMPLE_SPACING * (1.0 - 1e-9));
    if (due) {
        steps_since_sample_ = 0;
        // The strip area uses the width at the latest sample, with the box height taken as 1.
        strip_area_ = gas.get_box_width() / bins_;
        Sample sample{t, {}, {}};
        add_profile_sample(gas, bins_, sample.count, sample.energy);
        for (int i = 0; i < bins_; ++i) {
            count_[i] += sample.count[i];
            energy_[i] += sample.energy[i];
        }
        samples_.push_back(std::move(sample));
    }
    // A sample exactly one window old has left it; the margin keeps the rounding of the clock
    // from deciding.
    const double oldest = t - window_ * (1.0 - 1e-9);
    while (!samples_.empty() && samples_.front().time <= oldest) {
        for (int i = 0; i < bins_; ++i) {
            count_[i] -= samples_.front().count[i];
            energy_[i] -= samples_.front().energy[i];
        }
        samples_.pop_front();
        if (++dropped_ % RESUM_EVERY == 0)
            _sum_again();
    }
    // With no samples left, the sums are zeroed outright so rounding leftovers do not linger.
    if (samples_.empty()) {
        std::fill(count_.begin(), count_.end(), 0.0);
        std::fill(energy_.begin(), energy_.end(), 0.0);
    }
}

void MovingProfile::_sum_again() {
    std::fill(count_.begin(), count_.end(), 0.0);
    std::fill(energy_.begin(), energy_.end(), 0.0);
    for (const Sample& s : samples_) {
        for (int i = 0; i < bins_; ++i) {
            count_[i] += s.count[i];
            energy_[i] += s.energy[i];
        }
    }
}

double MovingProfile::collected() const {
    return started_ ? std::min(last_time_ - first_time_, window_) : 0.0;
}

double MovingProfile::temperature(int strip) const {
    if (strip < 0 || strip >= bins_)
        return NaN;
    return strips_temperature(count_[strip], energy_[strip]);
}

double MovingProfile::density(int strip) const {
    if (strip < 0 || strip >= bins_ || samples_.empty() || !(strip_area_ > 0.0))
        return NaN;
    // The average count per sample over the strip area; e.g. 30 disks over 3 samples in strips of
    // area 0.1 give 100 disks per unit area.
    return count_[strip] / (double(samples_.size()) * strip_area_);
}

}  // namespace kelvarium
