#pragma once

#include <juce_core/juce_core.h>

namespace kobu
{

/** The process's limit of open files, which a sampler that streams many files from disk soon
    reaches with the system's default.

    The front end sets both the soft and the hard limit to wantedNumFiles once, when the
    plug-in binary is loaded: a host that allows more files gets the lower number, one whose
    hard limit is lower gets the higher one where the system lets the process raise it. A
    system that refuses the new limits keeps the old ones, and nothing is reported.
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

    /** Sets the soft and the hard limit to the number. Returns the limits in force afterwards:
        the old ones when the system refused.
    */
    static Limits setLimits (juce::int64 numFiles = wantedNumFiles);
};

} // namespace kobu
