#pragma once
// Where the random course maker takes every random decision from: one
// generator of values 0 to 32767. The program only ever asks for the next
// value (and seeds it once), so a test can stand in a fixed sequence and
// know the course it gets.

#include <cstdint>

namespace tarvell {

inline constexpr std::int16_t RANDOM_MAX = 32767;

class RandomSource {
public:
    virtual ~RandomSource() = default;
    // Called once at the start of a run.
    virtual void seed(std::uint16_t seed) = 0;
    // The next value, 0 to RANDOM_MAX.
    virtual std::int16_t next() = 0;
};

// The program's own generator: a 32-bit linear congruential generator whose
// upper bits give the 15-bit values.
class LcgRandom final : public RandomSource {
public:
    void seed(std::uint16_t seed) override { state_ = seed; }
    std::int16_t next() override;

private:
    std::uint32_t state_ = 1;
};

// The next value of the source modulo m (m from 1 up), 0 to m - 1.
std::int16_t draw_mod(RandomSource& random, std::int16_t m);

} // namespace tarvell
