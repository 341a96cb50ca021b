// Two of a kind used in turn: a pass reads current(), writes other(), then flips.
#pragma once

#include <array>
#include <cstdint>

namespace orv::fx {

template <typename Slot>
struct PingPong {
    std::array<Slot, 2> slots;
    std::uint8_t index = 0;

    Slot& current() { return slots[index]; }
    Slot& other() { return slots[index ^ 1u]; }
    const Slot& current() const { return slots[index]; }
    const Slot& other() const { return slots[index ^ 1u]; }
    void flip() { index ^= 1u; }
};

}  // namespace orv::fx
