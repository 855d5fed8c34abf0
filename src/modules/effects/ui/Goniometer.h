#pragma once

#include "modules/effects/ui/AudioAnalyserComponent.h"

namespace kobu
{

/** The stereo field of an analyser's ring: every sample pair of the newest 2048 as a dot,
    the side signal across and the mid signal up (the goniometer node's drawing).
*/
class Goniometer : public AudioAnalyserComponent
{
public:
    explicit Goniometer (Processor* analyserModule);
    ~Goniometer() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE (Goniometer)
};

} // namespace kobu
