// The heat graph's long view: every reading of the midplane meter since the last reset, kept in
// a bounded number of buckets. While the buckets last, each reading has one of its own; when they
// run out, neighbours merge in pairs and each bucket covers twice the time, keeping the lowest,
// the highest and the last reading it saw. Hours at the highest speed fit in the same memory as
// the first second, and no spike is ever averaged away. It stores numbers only; drawing is the
// view's.
#pragma once

#include <cstddef>
#include <vector>

namespace kelvarium {

struct HeatBucket {
    // Times of the first and last reading, counted from the history's start.
    double first_time = 0.0;
    double last_time = 0.0;
    double heat_min = 0.0;
    double heat_max = 0.0;
    // The last reading: heat over the meter's window and the averaged flux.
    double heat = 0.0;
    double flux = 0.0;
    long index = 0;  // which span-long slice of time the bucket covers
};

class HeatHistory {
  public:
    // At most `capacity` buckets (at least 2); a bucket covers `first_span` time units at first.
    explicit HeatHistory(std::size_t capacity = DEFAULT_CAPACITY,
                         double first_span = DEFAULT_FIRST_SPAN);

    static constexpr std::size_t DEFAULT_CAPACITY = 4096;
    static constexpr double DEFAULT_FIRST_SPAN = 1e-4;

    // Forgets everything; the next reading starts the time axis at zero.
    void clear();
    // A reading at the gas's time `time`; readings that are not finite or go back in time are
    // ignored.
    void add(double time, double heat, double flux);

    bool empty() const { return buckets_.empty(); }
    const std::vector<HeatBucket>& buckets() const { return buckets_; }
    // Time from the first reading to the last.
    double duration() const { return buckets_.empty() ? 0.0 : buckets_.back().last_time; }
    // The gas's time of the first reading.
    double start_time() const { return start_; }
    double bucket_span() const { return span_; }
    std::size_t capacity() const { return capacity_; }
    // Lowest and highest heat ever added since the last clear.
    double heat_min() const { return heat_min_; }
    double heat_max() const { return heat_max_; }

  private:
    void merge_pairs();

    std::size_t capacity_;
    double first_span_;
    double span_;
    double start_ = 0.0;
    double heat_min_ = 0.0;
    double heat_max_ = 0.0;
    std::vector<HeatBucket> buckets_;
};

}  // namespace kelvarium
