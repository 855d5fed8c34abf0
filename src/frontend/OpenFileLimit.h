#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The process's limit of open files, which a sampler that streams many files from disk soon
    reaches with the system's default.

    Only the soft limit is raised, and never above the hard limit: lowering the hard limit
    could never be undone by the host process, and a host that allows more files keeps its
    limits. The front end raises it once when the plug-in binary is loaded.
*/
struct OpenFileLimit
{
    /** The number of open files the plug-in asks for. */
    static constexpr juce::int64 wantedNumFiles = 200000;

    struct Limits
    {
        juce::int64 soft = 0, hard = 0;   ///< -1 stands for "unlimited"
    };

    /** The process's current limits (both 0 when they cannot be read). */
    static Limits getLimits();

    /** Raises the soft limit to the wanted number, or to the hard limit when that is lower.
        A soft limit that is higher already is left alone. Returns the limits in force
        afterwards; a refusal of the system leaves the old ones.
    */
    static Limits raiseSoftLimit (juce::int64 wanted = wantedNumFiles);
};

} // namespace kobu
