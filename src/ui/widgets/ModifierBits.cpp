#include "ui/widgets/ModifierBits.h"

namespace kobu
{

int ModifierBits::fromKeys (const juce::ModifierKeys& mods) noexcept
{
    auto bits = mods.getRawFlags();

    // On macOS the command flag is bit 8 already; elsewhere it is the control flag.
    if (mods.isCommandDown())
        bits |= cmd;

    return bits;
}

int ModifierBits::toKeyFlags (int bits) noexcept
{
    if ((bits & cmd) != 0)
        bits |= juce::ModifierKeys::commandModifier;

    return bits;
}

} // namespace kobu
