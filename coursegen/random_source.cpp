#include "coursegen/random_source.hpp"

namespace tarvell {

std::int16_t LcgRandom::next()
{
    state_ = state_ * 1103515245u + 12345u;
    return static_cast<std::int16_t>((state_ >> 16) & 0x7FFF);
}

std::int16_t draw_mod(RandomSource& random, std::int16_t m)
{
    // Kept to 15 bits so that a source out of its range still gives a
    // value the grid can hold.
    const std::int16_t value = static_cast<std::int16_t>(random.next() & RANDOM_MAX);
    return static_cast<std::int16_t>(m > 0 ? value % m : 0);
}

} // namespace tarvell
