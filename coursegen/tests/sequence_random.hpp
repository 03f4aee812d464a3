#pragma once
// A random source for tests: gives the values it was handed, in order, then
// a fill value; counts the draws and keeps the seed it was given.

#include "coursegen/random_source.hpp"

#include <cstddef>
#include <vector>

namespace tarvell {

class SequenceRandom final : public RandomSource {
public:
    explicit SequenceRandom(std::vector<std::int16_t> values, std::int16_t fill = 0)
        : values_(std::move(values)), fill_(fill)
    {
    }
    void seed(std::uint16_t seed) override
    {
        seeded = true;
        seed_value = seed;
    }
    std::int16_t next() override
    {
        const std::size_t at = draws++;
        return at < values_.size() ? values_[at] : fill_;
    }

    std::size_t draws = 0;
    bool seeded = false;
    std::uint16_t seed_value = 0;

private:
    std::vector<std::int16_t> values_;
    std::int16_t fill_;
};

} // namespace tarvell
