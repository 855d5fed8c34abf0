#pragma once

#include "ui/laf/PathFactory.h"

namespace kobu
{

/** The icons of processor kinds and chains: MIDI processors, the modulation chains, effect
    chains, the three kinds of modulator, scripts, the CPU and analyser displays and a few
    more ("midi", "gain", "offset", "combined", "pitch", "fx", "sample-start", "group-fade",
    "speaker", "fft", "stereo", "osc", "cpu", "master-effects", "script",
    "polyphonic-effects", "voice-start-modulator", "time-variant-modulator", "envelope").

    A name is looked up by its slug ("Voice Start Modulator" finds
    "voice-start-modulator"); "combined" is the "offset" icon and "osc" the "pitch" icon.
*/
class ChainBarPathFactory : public PathFactory
{
public:
    ChainBarPathFactory() = default;
    ~ChainBarPathFactory() override = default;

    juce::String getId() const override                         { return "Processor Icons"; }

    /** The icon of a name; an empty path for an unknown name. Every call lists all the
        names in iconIds.
    */
    juce::Path createPath (const juce::String& url) const override;

    /** The slug of a name: without the characters "():,;?", a leading "/" and ".md",
        spaces as "-", in lower case.
    */
    static juce::String getSlug (const juce::String& url);

    /** The icon names in the order they are looked up. */
    static const juce::StringArray& getIconNames();
};

} // namespace kobu
