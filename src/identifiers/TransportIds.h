#pragma once

#include <juce_core/juce_core.h>

/*  The transport identifiers that the sound generators' clock code reads. Like the shared
    identifiers (see SharedIdentifiers.h), every unit that includes this header builds its own
    copy at load time, and all copies compare equal.
*/

/** Host transport properties. */
namespace kobu::TransportIds
{
    const juce::Identifier ppqPosition ("ppqPosition");
    const juce::Identifier isPlaying ("isPlaying");

    /** The 2 members, in declaration order. */
    const juce::Identifier* const allIds[] = { &ppqPosition, &isPlaying };
} // namespace kobu::TransportIds
