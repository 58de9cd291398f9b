/*
 * Keeps a bounded record of heat readings over time in buckets that each cover one slice of a
 * shared span, with times measured from the first reading. Each reading either updates the newest
 * bucket or opens a new one; past capacity, merge_pairs doubles the span and joins neighbours.
 */
#include "view/heat_history.h"

#include <algorithm>
#include <cmath>

namespace kelvarium {

// Capacity is at least 2, and a non-finite or non-positive first span falls back to the default.
HeatHistory::HeatHistory(std::size_t capacity, double first_span)
    : capacity_(std::max<std::size_t>(2, capacity)),
      first_span_(std::isfinite(first_span) && first_span > 0.0 ? first_span : DEFAULT_FIRST_SPAN),
      span_(first_span_) {
    // add may push one bucket past capacity before merging.
    buckets_.reserve(capacity_ + 1);
}

void HeatHistory::clear() {
    buckets_.clear();
    span_ = first_span_;
    start_ = 0.0;
    heat_min_ = heat_max_ = 0.0;
}

void HeatHistory::add(double time, double heat, double flux) {
    if (!std::isfinite(time) || !std::isfinite(heat) || !std::isfinite(flux))
        return;
    if (buckets_.empty()) {
        start_ = time;
        heat_min_ = heat_max_ = heat;
    }
    const double t = time - start_;
    // Readings earlier than the newest bucket's last time are dropped, so buckets stay in time
    // order.
    if (t < 0.0 || (!buckets_.empty() && t < buckets_.back().last_time))
        return;
    heat_min_ = std::min(heat_min_, heat);
    heat_max_ = std::max(heat_max_, heat);

    // With a span of 0.5, t = 1.3 falls in slice 2.
    const long index = static_cast<long>(std::floor(t / span_));
    if (!buckets_.empty() && buckets_.back().index == index) {
        HeatBucket& b = buckets_.back();
        b.last_time = t;
        b.heat_min = std::min(b.heat_min, heat);
        b.heat_max = std::max(b.heat_max, heat);
        b.heat = heat;
        b.flux = flux;
        return;
    }
    buckets_.push_back({t, t, heat, heat, heat, flux, index});
    while (buckets_.size() > capacity_)
        merge_pairs();
}

// Doubles the span: buckets whose slices now fall into one slice become one, keeping the
// extremes of both and the later one's last reading.
void HeatHistory::merge_pairs() {
    span_ *= 2.0;
    std::size_t out = 0;
    for (std::size_t i = 0; i < buckets_.size(); ++i) {
        HeatBucket b = buckets_[i];
        // Indices come from each bucket's first time: at a new span of 2, first times 4.2 and 5.1
        // both give slice 2 and merge.
        b.index = static_cast<long>(std::floor(b.first_time / span_));
        if (out > 0 && buckets_[out - 1].index == b.index) {
            HeatBucket& into = buckets_[out - 1];
            into.last_time = b.last_time;
            into.heat_min = std::min(into.heat_min, b.heat_min);
            into.heat_max = std::max(into.heat_max, b.heat_max);
            into.heat = b.heat;
            into.flux = b.flux;
        } else {
            buckets_[out++] = b;
        }
    }
    buckets_.resize(out);
}

}  // namespace kelvarium
