// The progress report on standard error: on a terminal one line redrawn in place, with a bar, the
// point, the simulated time and an estimate of the time left; elsewhere (a log, a pipe) a plain
// line now and then, never a control character. Silent when asked to be quiet.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace kelvarium::lab {

class Progress {
  public:
    enum class Mode { quiet, terminal, plain };

    // `per_point` is the simulated time each point runs, warm-up included.
    Progress(Mode mode, std::vector<double> per_point, std::FILE* out = stderr);

    // The simulated time done so far by each point (finished points count in full).
    void update(const std::vector<double>& simulated);
    void point_finished(int index, const std::string& what);
    // Clears the terminal line before other output.
    void finish();

    static Mode mode_for(bool quiet, std::FILE* out = stderr);

  private:
    void clear_line();
    std::string eta(double fraction) const;

    Mode mode_;
    std::vector<double> per_point_;
    std::vector<bool> finished_;
    std::FILE* out_;
    double total_ = 0.0;
    int last_plain_tenth_ = 0;
    bool line_shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace kelvarium::lab
