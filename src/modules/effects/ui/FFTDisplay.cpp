/*
 * Ties the spectrum drawing to an analyser module and its sample rate.
 */
#include "modules/effects/ui/FFTDisplay.h"

#include "core/modules/Processor.h"

namespace kobu
{

FFTDisplay::FFTDisplay (Processor* analyserModule)
    : AudioAnalyserComponent (analyserModule)
{
}

FFTDisplay::~FFTDisplay()
{
    // Detached first, while both base classes are still whole.
    detachFromRingBuffer();
    setLookAndFeel (nullptr);
}

double FFTDisplay::getSamplerate() const
{
    if (auto* p = getAnalyser(); p != nullptr && p->getSampleRate() > 0.0)
        return p->getSampleRate();

    return 44100.0;
}

} // namespace kobu
