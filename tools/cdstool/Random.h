#pragma once
// The generator's random numbers: xoshiro256** seeded through SplitMix64, with the few
// distributions the sample table needs. Hand-written rather than <random>'s distributions, whose
// results differ between standard libraries: the same seed must give the same bytes everywhere.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class Random {
 public:
  explicit Random(std::uint64_t seed) {
    for (std::uint64_t& word : state_) {
      seed += 0x9e3779b97f4a7c15ULL;
      std::uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
      z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
      word = z ^ (z >> 31);
    }
  }

  std::uint64_t Next() {
    const std::uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
  }

  // Uniform in [0, bound). REQUIRES: bound > 0.
  std::uint32_t Below(std::uint32_t bound) {
    return static_cast<std::uint32_t>(((Next() >> 32) * bound) >> 32);
  }
  // Uniform in [low, high].
  std::int32_t Between(std::int32_t low, std::int32_t high) {
    return low + static_cast<std::int32_t>(Below(static_cast<std::uint32_t>(high - low) + 1));
  }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  bool Chance(double probability) { return Unit() < probability; }

 private:
  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t state_[4];
};

// Picks an index with probability proportional to its weight.
class WeightedPick {
 public:
  explicit WeightedPick(const std::vector<double>& weights) {
    double total = 0;
    for (double weight : weights) cumulative_.push_back(total += weight);
  }
  // Weights 1 / (rank + offset)^exponent: Zipf-like, the first entries by far the most common.
  static WeightedPick Zipf(std::size_t count, double exponent, double offset = 1.0) {
    std::vector<double> weights(count);
    for (std::size_t rank = 0; rank < count; ++rank)
      weights[rank] = 1.0 / std::pow(static_cast<double>(rank) + offset, exponent);
    return WeightedPick(weights);
  }

  std::size_t operator()(Random& random) const {
    const double target = random.Unit() * cumulative_.back();
    const auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), target);
    return std::min<std::size_t>(static_cast<std::size_t>(it - cumulative_.begin()),
                                 cumulative_.size() - 1);
  }

 private:
  std::vector<double> cumulative_;
};
