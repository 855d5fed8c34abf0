#include "modules/effects/ui/FFTDisplay.h"

#include "complexdata/SimpleRingBuffer.h"
#include "core/modules/Processor.h"
#include "complexdata/ui/simple_fft_display.h"

namespace kobu
{

FFTDisplay::FFTDisplay (Processor* analyserModule)
    : AudioAnalyserComponent (analyserModule)
{
}

FFTDisplay::~FFTDisplay() = default;

double FFTDisplay::getSamplerate() const
{
    if (auto* p = getAnalyser(); p != nullptr && p->getSampleRate() > 0.0)
        return p->getSampleRate();

    return 44100.0;
}

void FFTDisplay::paint (juce::Graphics& g)
{
    namespace analyse = vantra::analyse;

    auto* ring = getDataAs<SimpleRingBuffer>();
    auto* properties = ring != nullptr ? dynamic_cast<const analyse::Helpers::FFT*> (ring->getPropertyObject()) : nullptr;

    analyse::ui::simple_fft_display::draw (g, getLocalBounds(), shownValues, properties, getSamplerate(), getAnalyserColours(), *this);
}

} // namespace kobu
