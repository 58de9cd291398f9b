/*
 * Tests for the demo's tagged particles: adding and removing them, their starting velocities, the
 * followed particle's trail, how they are drawn, counting their wall strikes, the two halves'
 * concentrations and resetting measurements. Each test builds a fresh view through the fixture's
 * make_demo, which starts with 100 particles, so tags always begin at index 100. It then changes
 * the view through its public calls, or by setting fields directly, and checks the view's state or
 * the pixels of a frame. tagged_indices, tracked_particle_id, trail_points and wall_hits must stay
 * consistent with the particle count kept in params["r"].
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/numbers.h"
#include "support/color_checks.h"
#include "view/demo.h"
#include "view/demo_fixture.h"

namespace kelvarium::testing {
namespace {

// The integers from `from` up to but not including `to`, in order; empty when `to` is at most
// `from`.
std::vector<int> range(int from, int to) {
    std::vector<int> values;
    for (int i = from; i < to; ++i)
        values.push_back(i);
    return values;
}

TEST_F(DemoTest, AddingTaggedParticlesAppendsThemAtTheCentreAndTracksTheFirst) {
    Demo& view = make_demo();
    // Non-zero counts are set first so that the check below can show that adding tags resets them.
    view.wall_hits = {{"left", 4}, {"right", 2}};
    EXPECT_EQ(view.add_tagged_particles(10), 10);

    // The 100 particles of the default gas keep indices 0…99, so the ten new ones are appended as
    // 100…109, and the first of them becomes the followed one.
    EXPECT_EQ(view.tagged_indices, range(100, 110));
    EXPECT_EQ(view.tracked_particle_id, 100);
    EXPECT_EQ(view.params["r"], 110);
    EXPECT_EQ(view.get_wall_hit_counts(), (std::pair{0, 0}));
    EXPECT_TRUE(view.has_tagged_particles());

    const Simulation& gas = view.simulation;
    ASSERT_EQ(gas._n_particles(), 110);
    const double W = gas.get_box_width();
    for (int i = 100; i < 110; ++i) {
        EXPECT_NEAR(gas.r().x[i], W / 2, 0.001);
        EXPECT_NEAR(gas.r().y[i], 0.5, 0.001);
        EXPECT_DOUBLE_EQ(gas.m()[i], PARTICLE_MASS);
    }
}

TEST_F(DemoTest, TaggedVelocitiesAreSpreadByTheGasTemperature) {
    Demo& view = make_demo({{"r", 100}, {"T", 800.0}});
    view.add_tagged_particles(400);
    // Each component is normal with variance kB·T/m, so the mean of vx² + vy² is 2·kB·T/m.
    const Simulation& gas = view.simulation;
    // For a normal spread, 400 samples leave the mean within a few percent, well inside the 15%
    // tolerance.
    double sum = 0.0;
    for (int i = 100; i < 500; ++i)
        sum += gas.v().x[i] * gas.v().x[i] + gas.v().y[i] * gas.v().y[i];
    const double expected = 2.0 * kB * 800.0 / PARTICLE_MASS;
    EXPECT_NEAR(sum / 400 / expected, 1.0, 0.15);
    // Not the fixed thermal speed of the starting gas: speeds differ from particle to particle.
    EXPECT_NE(std::hypot(gas.v().x[100], gas.v().y[100]),
              std::hypot(gas.v().x[101], gas.v().y[101]));
}

TEST_F(DemoTest, TaggedParticlesAddedToAGasAtRestStartAtRest) {
    Demo& view = make_demo();
    place({{.x = 0.3, .y = 0.3, .m = PARTICLE_MASS}, {.x = 0.6, .y = 0.6, .m = PARTICLE_MASS}});
    // The two placed particles are given no velocity, so the gas temperature is exactly zero and
    // the added spread has zero width.
    ASSERT_EQ(view.simulation.T(), 0.0);
    EXPECT_EQ(view.add_tagged_particles(3), 3);
    // The placed gas holds two particles, so the three tags sit at indices 2, 3 and 4.
    for (int i = 2; i < 5; ++i) {
        EXPECT_EQ(view.simulation.v().x[i], 0.0);
        EXPECT_EQ(view.simulation.v().y[i], 0.0);
    }
}

TEST_F(DemoTest, SecondAddKeepsTheTrackedParticleAndAppendsAfterTheOldTags) {
    Demo& view = make_demo();
    view.add_tagged_particles(10);
    // The second batch is numbered after the first, at 110…114, and the followed particle stays
    // the first tag ever added.
    EXPECT_EQ(view.add_tagged_particles(5), 5);
    std::vector<int> expected = range(100, 115);
    EXPECT_EQ(view.tagged_indices, expected);
    EXPECT_EQ(view.tracked_particle_id, 100);
    EXPECT_EQ(view.params["r"], 115);
}

TEST_F(DemoTest, NothingIsAddedForACountBelowOne) {
    Demo& view = make_demo();
    // Zero and negative counts both return 0 and leave the gas and the tag state as they were.
    EXPECT_EQ(view.add_tagged_particles(0), 0);
    EXPECT_EQ(view.add_tagged_particles(-3), 0);
    EXPECT_EQ(view.simulation._n_particles(), 100);
    EXPECT_FALSE(view.has_tagged_particles());
    EXPECT_FALSE(view.tracked_particle_id);
}

TEST_F(DemoTest, LoweringTheCountDropsTagsFromTheTop) {
    Demo& view = make_demo();
    view.add_tagged_particles(10);
    view.set_trail_enabled(true);
    view.trail_points = {{1, 1}, {2, 2}};
    view.wall_hits = {{"left", 3}, {"right", 1}};

    // Setting r to 105 removes the particles above index 104, and with them tags 105…109. Because
    // the tag set changed, the wall counts and the trail are reset too.
    view.set_params({{"r", 105}}, "r");
    EXPECT_EQ(view.tagged_indices, range(100, 105));
    EXPECT_EQ(view.tracked_particle_id, 100);
    EXPECT_EQ(view.get_wall_hit_counts(), (std::pair{0, 0}));
    EXPECT_TRUE(view.trail_points.empty());

    // Back at 100, no tagged index is left, so there is no longer a particle to follow.
    view.set_params({{"r", 100}}, "r");
    EXPECT_TRUE(view.tagged_indices.empty());
    EXPECT_FALSE(view.tracked_particle_id);
}

TEST_F(DemoTest, RaisingTheCountKeepsEveryTag) {
    Demo& view = make_demo();
    view.add_tagged_particles(10);
    view.wall_hits = {{"left", 3}, {"right", 1}};
    // Raising the count only appends untagged particles, so both the tags and the wall counts
    // survive.
    view.set_params({{"r", 130}}, "r");
    EXPECT_EQ(view.tagged_indices, range(100, 110));
    EXPECT_EQ(view.get_wall_hit_counts(), (std::pair{3, 1}));
}

TEST_F(DemoTest, ClearingRemovesAsManyParticlesAsAreTagged) {
    Demo& view = make_demo();
    // With nothing tagged, clearing returns 0 and removes nothing.
    EXPECT_EQ(view.clear_tagged_particles(), 0);
    EXPECT_EQ(view.simulation._n_particles(), 100);

    view.add_tagged_particles(10);
    view.wall_hits = {{"left", 3}, {"right", 1}};
    EXPECT_EQ(view.clear_tagged_particles(), 10);
    EXPECT_EQ(view.simulation._n_particles(), 100);
    EXPECT_EQ(view.params["r"], 100);
    EXPECT_FALSE(view.has_tagged_particles());
    EXPECT_FALSE(view.tracked_particle_id);
    EXPECT_EQ(view.get_wall_hit_counts(), (std::pair{0, 0}));
}

TEST_F(DemoTest, TrailGrowsOnlyWhenTheTrackedParticleMovesAndIsBounded) {
    Demo& view = make_demo();
    view.add_tagged_particles(1);
    view.set_trail_enabled(true);
    std::vector<int> xs(101, 0), ys(101, 0);
    xs[100] = 10;
    ys[100] = 20;
    // The second call gives the same position, and a point is added only when the position differs
    // from the last one.
    view._record_trail_point(xs, ys);
    view._record_trail_point(xs, ys);
    EXPECT_EQ(view.trail_points, (std::deque<Point>{{10, 20}}));

    // Counting the points: 1 + 1600 = 1601 recorded, and the cap of 1500 drops the 101 oldest (x =
    // 10…110). That leaves the front at 111 and the back at 11 + 1599 = 1610.
    for (int i = 0; i < 1600; ++i) {
        xs[100] = 11 + i;
        view._record_trail_point(xs, ys);
    }
    ASSERT_EQ(view.trail_points.size(), 1500u);
    EXPECT_EQ(view.trail_points.front(), (Point{111, 20}));
    EXPECT_EQ(view.trail_points.back(), (Point{1610, 20}));
}

TEST_F(DemoTest, TrailIsRecordedOnlyWhileOnAndStartsEmptyAfterSwitching) {
    Demo& view = make_demo();
    view.add_tagged_particles(1);
    std::vector<int> xs(101, 5), ys(101, 5);
    view._record_trail_point(xs, ys);
    EXPECT_TRUE(view.trail_points.empty()) << "the trail is off";

    view.set_trail_enabled(true);
    view._record_trail_point(xs, ys);
    // Switching on again while the trail is already on keeps the recorded points; only a change
    // from off to on clears them.
    view.set_trail_enabled(true);
    EXPECT_EQ(view.trail_points.size(), 1u) << "switching on while on keeps the trail";
    view.set_trail_enabled(false);
    view.set_trail_enabled(true);
    EXPECT_TRUE(view.trail_points.empty());
}

TEST_F(DemoTest, FrameDrawsTaggedDimmedParticlesTheTrailAndTheRing) {
    Demo& view = make_demo();
    const double W = view.simulation.get_box_width();
    place({{.x = 0.2 * W, .y = 0.5, .m = PARTICLE_MASS},
           {.x = 0.7 * W, .y = 0.3, .m = PARTICLE_MASS}});
    // Tagging particle 1 directly makes it the followed one, as the next check shows.
    view.tagged_indices = {1};
    view.set_dim_untracked(true);
    view.set_trail_enabled(true);
    EXPECT_EQ(view.tracked_particle_id, 1);
    view.trail_points = {{200, 200}, {300, 200}};
    frame_of_view();

    // The pixel mapping implied here puts the box's left edge at column 115, with 600 pixels per
    // length unit. y = 0.5 lands at row 400 and y = 0.3 at row 520, so the rows count downward as
    // height rises.
    const int x0 = round_to_int(115 + 0.2 * W * 600);
    const int x1 = round_to_int(115 + 0.7 * W * 600);
    EXPECT_EQ(at(x0, 400), view.dim_color) << "untagged while dimming";
    // Five pixels from the centre is still inside the disc, inside the ring.
    EXPECT_EQ(at(x1 + 5, 520), view.tagged_fill) << "tagged: a dark disc";
    // White ring of radius 8 + 3, 2 pixels wide, around the tracked particle, with a dark
    // pixel on either side so that it shows on a white box too.
    const Color white{255, 255, 255};
    const Color edge{30, 34, 52};
    // The curve leaves a trace of anti-aliasing even in pixels on the ring's axis.
    for (const Point p : {Point{x1 + 10, 520}, Point{x1 + 11, 520}, Point{x1, 520 - 10}}) {
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
        testing::expect_near(at(p.x, p.y), white, 8);
    }
    for (const Point p :
         {Point{x1 + 9, 520}, Point{x1 + 12, 520}, Point{x1 - 12, 520}, Point{x1, 520 + 12}}) {
        SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
        testing::expect_near(at(p.x, p.y), edge, 8);
    }
    EXPECT_EQ(at(x1 + 13, 520), VIEW_BG);
    // The trail: the tracked particle's point was added to the two given ones.
    ASSERT_EQ(view.trail_points.size(), 3u);
    // The frame appends the followed particle's pixel position, after the two points set by hand.
    EXPECT_EQ(view.trail_points.back(), (Point{x1, 520}));
    // (250, 200) lies halfway along the segment between the two trail points set by hand, so the
    // line drawn between them covers it.
    EXPECT_EQ(at(250, 200), view.tagged_color);
}

// A tagged particle that is not followed: a dark disc in an amber ring, in both looks.
TEST_F(DemoTest, TaggedParticlesAreDarkDiscsInAnAmberRing) {
    for (const bool dim : {false, true}) {
        Demo& view = make_demo();
        const double W = view.simulation.get_box_width();
        place({{.x = 0.3 * W, .y = 0.5, .m = PARTICLE_MASS}});
        view.tagged_indices = {0};
        view.set_dim_untracked(dim);
        // With no particle followed, the tag is drawn without the white ring, so the pixels nine
        // to either side fall on the amber ring.
        view.tracked_particle_id.reset();
        frame_of_view();
        const int x = round_to_int(115 + 0.3 * W * 600);
        EXPECT_EQ(at(x, 400), view.tagged_fill) << dim;
        EXPECT_EQ(at(x + 9, 400), view.tagged_color) << dim;
        EXPECT_EQ(at(x - 9, 400), view.tagged_color) << dim;
        // The fixture's view is released before the next loop pass builds a new one.
        demo.reset();
    }
}

// A long trail fades: its oldest stretch is fainter than its newest.
TEST_F(DemoTest, ALongTrailFadesFromItsNewestToItsOldestPart) {
    Demo& view = make_demo();
    const double W = view.simulation.get_box_width();
    place({{.x = 0.9 * W, .y = 0.9, .m = PARTICLE_MASS}});
    view.tagged_indices = {0};
    view.set_dim_untracked(true);
    view.set_trail_enabled(true);
    view.trail_points.clear();
    // Oldest at the left of a horizontal line at y = 300, newest at its right.
    for (int x = 150; x < 950; x += 4)
        view.trail_points.push_back({x, 300});
    frame_of_view();
    const Color oldest = at(160, 300);
    const Color newest = at(900, 300);
    // The newest end is drawn in the full tag colour; only older parts fade.
    EXPECT_EQ(newest, view.tagged_color);
    // Faded amber over the light box: closer to the background than the full colour.
    EXPECT_GT(oldest.b, newest.b + 60);
}

TEST_F(DemoTest, WallHitsOfTaggedParticlesAreCountedPerStep) {
    Demo& view = make_demo();
    const double W = view.simulation.get_box_width();
    const double R = view.simulation.R();
    // Particle 0 strikes the left wall, particle 1 the right wall, particle 2 the floor.
    place({{.x = R / 2, .y = 0.5, .vx = -1.0, .m = PARTICLE_MASS},
           {.x = W - R / 2, .y = 0.3, .vx = 1.0, .m = PARTICLE_MASS},
           {.x = 0.5, .y = R / 2, .vy = -1.0, .m = PARTICLE_MASS}});
    // Particle 1 is left untagged, so only particle 0's left strike counts: particle 2 is tagged
    // but strikes the floor, and floor strikes are not counted.
    view.tagged_indices = {0, 2};
    frame_of_view();
    EXPECT_EQ(view.get_wall_hit_counts(), (std::pair{1, 0}))
        << "untagged strikes and floor strikes are not counted";
    view.reset_wall_hit_counters();
    EXPECT_EQ(view.get_wall_hit_counts(), (std::pair{0, 0}));
}

TEST_F(DemoTest, HalfConcentrationsSplitTheBoxAtHalfItsWidth) {
    Demo& view = make_demo();
    // At width 1.6 the halves meet at x = 0.8, and each half has area 0.8 × 1. Fifty particles per
    // half give 50 / 0.8 = 62.5.
    view.simulation.set_box_width(1.6);
    std::vector<Particle> particles;
    for (int i = 0; i < 50; ++i) {
        particles.push_back({.x = 0.1 + i * 0.01, .y = 0.5, .m = PARTICLE_MASS});
        particles.push_back({.x = 0.85 + i * 0.01, .y = 0.5, .m = PARTICLE_MASS});
    }
    place(particles);
    EXPECT_EQ(view.get_half_concentrations(), (std::pair{62.5, 62.5}));

    place({{.x = 0.8, .y = 0.5, .m = PARTICLE_MASS}, {.x = 0.3, .y = 0.5, .m = PARTICLE_MASS}});
    // One particle per half gives 1 / 0.8 = 1.25 on each side. The particle at exactly x = 0.8 is
    // counted in the right half.
    EXPECT_EQ(view.get_half_concentrations(), (std::pair{1 / 0.8, 1 / 0.8}))
        << "a particle exactly on the middle line counts right";
    place({{.x = 0.8, .y = 0.5, .m = PARTICLE_MASS}});
    EXPECT_EQ(view.get_half_concentrations(), (std::pair{0.0, 1 / 0.8}));
}

TEST_F(DemoTest, ResetMeasurementsClearsCountersSamplesTrailAndTheMeter) {
    Demo& view = make_demo();
    view.add_tagged_particles(3);
    view.set_trail_enabled(true);
    // Two frames are run so that flux samples and trail points exist before the reset.
    frame_of_view();
    frame_of_view();
    view.wall_hits = {{"left", 2}, {"right", 5}};
    view.trail_points = {{1, 1}, {2, 2}};
    const double elapsed = view.simulation.get_elapsed_time();
    ASSERT_FALSE(view.midplane_flux_samples.empty());

    view.reset_measurements();
    EXPECT_EQ(view.get_wall_hit_counts(), (std::pair{0, 0}));
    EXPECT_TRUE(view.midplane_flux_samples.empty());
    EXPECT_TRUE(view.trail_points.empty());
    EXPECT_TRUE(view.simulation.get_midplane_flux_history().empty());
    // Elapsed time is not a measurement: the reset leaves it unchanged, so the samples taken after
    // it carry later times.
    EXPECT_DOUBLE_EQ(view.simulation.get_elapsed_time(), elapsed);
    // The tags survive the reset, so the first tag, index 100, is still followed.
    EXPECT_EQ(view.tracked_particle_id, 100);

    frame_of_view();
    ASSERT_EQ(view.midplane_flux_samples.size(), 1u);
    EXPECT_GT(view.midplane_flux_samples[0].time, elapsed) << "the time axis continues";
}

}  // namespace
}  // namespace kelvarium::testing
