#include "modules/effects/CurveEq.h"

namespace kobu
{

CurveEq::CurveEq (MainController* mc, const juce::String& id)
    : BuiltInEffect<MasterEffectProcessor> (mc, id),
      ProcessorWithStaticExternalData (mc, 0, 0)
{
    getMatrix().setNumAllowedConnections (-1);

    modChains.createChains();

    // The names of the five parameters of a band (and the offset between bands), registered
    // for the documentation; the attribute count is five per band.
    addAttribute ("Gain", 0.0f, "The gain in decibels if supported from the filter type.");
    addAttribute ("Freq", 0.0f, "The frequency in Hz.");
    addAttribute ("Q", 0.0f, "The bandwidth of the filter if supported.");
    addAttribute ("Enabled", 0.0f, "the state of the filter band.");
    addAttribute ("Type", 0.0f, "the filter type of the filter band.");
    addAttribute ("BandOffset", 0.0f, "the offset that can be used to get the desired formula.");
    getDispatcher().setNumAttributes ((uint16_t) getNumAttributes());

    fftBuffer = getDisplayBuffer (0);

    if (fftBuffer != nullptr)
        fftBuffer->updatePropertyObject (fftDisplayKind);
}

CurveEq::~CurveEq() = default;

} // namespace kobu
