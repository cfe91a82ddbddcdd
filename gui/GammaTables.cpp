#include "gui/GammaTables.h"

#include <cmath>

namespace {

std::array<int, 256> linear{};
std::array<int, 256> midpoint{};
bool filled = false;

}  // namespace

void InitGammaTables() noexcept
{
    if (filled) return;
    const float exponent = 2.2f;
    for (int i = 0; i < 256; ++i) {
        const float q = static_cast<float>(i) / 255.0f;
        const auto p = static_cast<float>(std::pow(static_cast<double>(q), static_cast<double>(exponent)));
        linear[static_cast<std::size_t>(i)] = static_cast<int>(static_cast<double>(p) * kLinearOne + 0.5);
    }
    midpoint[0] = 0;
    for (std::size_t i = 1; i < 256; ++i) midpoint[i] = (linear[i - 1] + linear[i]) / 2;
    filled = true;
}

const std::array<int, 256>& LinearTable() noexcept
{
    return linear;
}

const std::array<int, 256>& MidpointTable() noexcept
{
    return midpoint;
}
