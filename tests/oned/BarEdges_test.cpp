#include "oned/BarEdges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace quillon {
namespace {

// A profile of alternating bars and spaces (bar first, an odd number of them) with the given
// widths in samples, after and before `lead` samples of space: each sample the area-weighted
// level, blurred with a Gaussian of deviation blur, under light that grows along the line,
// with noise.
std::vector<float> Profile(const std::vector<float>& widths, float lead, float blur,
                           float lightFrom, float noise, unsigned seed) {
  std::vector<float> edges{lead};
  for (float w : widths) edges.push_back(edges.back() + w);
  const int count = static_cast<int>(edges.back() + lead);
  std::vector<float> ideal(count);
  for (int i = 0; i < count; ++i) {
    // Dark between edges[2k] and edges[2k+1], supersampled.
    float dark = 0;
    for (int s = 0; s < 16; ++s) {
      const float x = i - 0.5f + (s + 0.5f) / 16;
      int k = 0;
      while (k < static_cast<int>(edges.size()) && edges[k] <= x) ++k;
      dark += (k % 2 == 1) ? 1 : 0;
    }
    ideal[i] = 220 - 190 * dark / 16;
  }
  std::vector<float> profile(count);
  std::mt19937 random(seed);
  std::normal_distribution<float> gauss(0, noise);
  for (int i = 0; i < count; ++i) {
    float sum = ideal[i], weights = 1;
    if (blur > 0)
      for (int k = 1; k <= 3 * blur + 1; ++k) {
        const float w = std::exp(-k * k / (2 * blur * blur));
        sum += w * (ideal[std::max(0, i - k)] + ideal[std::min(count - 1, i + k)]);
        weights += 2 * w;
      }
    const float light = lightFrom + (1 - lightFrom) * i / (count - 1);
    profile[i] = sum / weights * light + (noise > 0 ? gauss(random) : 0);
  }
  return profile;
}

struct Case {
  const char* name;
  float blur, lightFrom, noise;
  float tolerance;  // of each run's width, in samples
};

// The runs between the edges found are the printed widths, under blur, uneven light and
// noise; the edges alternate and a bar starts first.
TEST(BarEdges, WidthsSurviveBlurLightAndNoise) {
  const std::vector<float> widths = {2, 2, 4, 6, 2, 4, 8, 2, 2, 2, 6, 4, 2, 2, 2};
  const Case cases[] = {
      {"sharp", 0, 1, 0, 0.05f},
      {"blurred", 0.8f, 1, 0, 0.6f},
      {"light from a third", 0, 0.33f, 0, 0.2f},
      {"noisy", 0, 1, 12, 0.7f},
  };
  std::vector<TBarEdge> edges;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> profile = Profile(widths, 20.3f, c.blur, c.lightFrom, c.noise, 7);
    FindBarEdges(profile, 10, edges);
    ASSERT_EQ(edges.size(), widths.size() + 1) << [&] {
      std::string positions;
      for (const TBarEdge& e : edges) positions += std::to_string(e.position) + " ";
      return positions;
    }();
    EXPECT_TRUE(edges.front().darkAfter);
    for (size_t k = 0; k < widths.size(); ++k) {
      EXPECT_NE(edges[k].darkAfter, edges[k + 1].darkAfter);
      EXPECT_NEAR(edges[k + 1].position - edges[k].position, widths[k], c.tolerance) << k;
    }
    // Interpolating between samples that average a pixel each places an edge within a
    // tenth of a sample.
    EXPECT_NEAR(edges.front().position, 20.3f, c.tolerance + 0.1f);
  }
}

// Under blur a narrow space between wide bars (a narrow bar between wide spaces) keeps only
// part of its swing; its edges are placed at the surrounding contrast's middle, not at that
// of its own weakened extremes, which widened it by most of a sample.
TEST(BarEdges, NarrowElementsBesideWideOnesKeepTheirWidthUnderBlur) {
  const std::vector<float> widths = {5, 1.5f, 5, 1.5f, 5, 6, 1.5f, 6, 1.5f, 6, 5};
  std::vector<TBarEdge> edges;
  FindBarEdges(Profile(widths, 20.4f, 0.8f, 1, 0, 1), 10, edges);
  ASSERT_EQ(edges.size(), widths.size() + 1);
  for (size_t k = 0; k < widths.size(); ++k)
    EXPECT_NEAR(edges[k + 1].position - edges[k].position, widths[k], 0.6f) << k;
}

// Light falling off towards the ends of the line turns the signal there but makes no edge, so
// the quiet zones keep their width.
TEST(BarEdges, LightFallingOffAtTheEndsMakesNoEdge) {
  std::vector<float> profile;
  for (int i = 0; i < 40; ++i) profile.push_back(120 + 2.5f * i);  // lighter towards the bars
  for (int k = 0; k < 10; ++k)
    for (float v : {30.f, 30.f, 220.f, 220.f}) profile.push_back(v);
  for (int i = 0; i < 40; ++i) profile.push_back(220 - 2.5f * i);
  std::vector<TBarEdge> edges;
  FindBarEdges(profile, 10, edges);
  ASSERT_EQ(edges.size(), 20u);
  EXPECT_NEAR(edges.front().position, 39.5f, 0.1f);
  EXPECT_NEAR(edges.back().position, 77.5f, 0.1f);
}

// A line that holds nothing but bars and spaces two samples wide, without paper to measure
// the noise on, keeps every edge.
TEST(BarEdges, FineBarsFillingTheLineKeepTheirEdges) {
  std::vector<float> profile;
  for (int k = 0; k < 30; ++k)
    for (float v : {40.f, 40.f, 210.f, 210.f}) profile.push_back(v);
  std::vector<TBarEdge> edges;
  FindBarEdges(profile, 10, edges);
  ASSERT_EQ(edges.size(), 59u);
  for (size_t k = 1; k < edges.size(); ++k)
    EXPECT_NEAR(edges[k].position - edges[k - 1].position, 2, 0.01f) << k;
}

TEST(BarEdges, FlatAndShortProfilesHaveNoEdges) {
  std::vector<TBarEdge> edges{{1, true}};
  FindBarEdges(std::vector<float>(50, 128), 10, edges);
  EXPECT_TRUE(edges.empty());
  FindBarEdges(std::vector<float>{10}, 10, edges);
  EXPECT_TRUE(edges.empty());
  FindBarEdges(std::vector<float>{}, 10, edges);
  EXPECT_TRUE(edges.empty());
}

// The bit row holds the runs at the chosen scale, black where the edges say, from the first
// sample asked for.
TEST(BarEdges, BitRowHoldsTheRunsAtScale) {
  const std::vector<TBarEdge> edges = {{2.5f, false}, {4.0f, true}, {6.25f, false}};
  TBitArray row;
  FillBarRow(edges, 0, 8, 4, row);
  ASSERT_EQ(row.Size(), 32);
  for (int x = 0; x < 32; ++x)
    EXPECT_EQ(row.GetBit(x), x < 10 || (x >= 16 && x < 25)) << x;
  FillBarRow(std::span(edges).subspan(1), 3, 4, 2, row);  // samples 3 to 7, from a space
  ASSERT_EQ(row.Size(), 8);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(row.GetBit(x), x >= 2 && x < 7) << x;
  // Narrow runs of 2 samples get 4 bits a sample; the row length bounds the scale.
  std::vector<TBarEdge> fine;
  for (int k = 0; k < 20; ++k) fine.push_back({10.0f + 2 * k, k % 2 == 0});
  EXPECT_FLOAT_EQ(NarrowRunWidth(fine), 2);
  EXPECT_EQ(BarRowScale(2, 60, 1 << 16), 4);
  EXPECT_EQ(BarRowScale(2, 60, 120), 2);
  EXPECT_EQ(BarRowScale(0, 60, 1 << 16), 8);
}

// Runs wider than a symbol's elements split a line into the stretches where symbols may lie,
// each with the wide runs around it; short stretches are left out.
TEST(BarEdges, WideRunsSplitALineIntoStretches) {
  std::vector<TBarEdge> edges;
  const auto add = [&](float from, int n) {
    for (int k = 0; k < n; ++k) edges.push_back({from + 2 * k, edges.size() % 2 == 0});
  };
  add(5, 4);     // clutter: edges 0-3, up to 11
  add(40, 10);   // a symbol: edges 4-13, 40 to 58
  add(90, 12);   // another: edges 14-25, 90 to 112
  std::vector<TEdgeGroup> groups;
  GroupEdges(edges, 150, 12, 8, groups);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].first, 4u);
  EXPECT_EQ(groups[0].last, 13u);
  EXPECT_FLOAT_EQ(groups[0].from, 11);
  EXPECT_FLOAT_EQ(groups[0].to, 90);
  EXPECT_EQ(groups[1].first, 14u);
  EXPECT_EQ(groups[1].last, 25u);
  EXPECT_FLOAT_EQ(groups[1].from, 58);
  EXPECT_FLOAT_EQ(groups[1].to, 150);
  GroupEdges({}, 150, 12, 8, groups);
  EXPECT_TRUE(groups.empty());
}

}  // namespace
}  // namespace quillon
