#include "scripting/dsp/KobuCoreDspFactory.h"

#include "scripting/dsp/modules/AdditiveSynthesiser.h"
#include "scripting/dsp/modules/Allpass.h"
#include "scripting/dsp/modules/Biquad.h"
#include "scripting/dsp/modules/Delay.h"
#include "scripting/dsp/modules/GlitchCreator.h"
#include "scripting/dsp/modules/MidSideEncoder.h"
#include "scripting/dsp/modules/NoiseGenerator.h"
#include "scripting/dsp/modules/PeakMeter.h"
#include "scripting/dsp/modules/SignalSmoother.h"
#include "scripting/dsp/modules/SineGenerator.h"
#include "scripting/dsp/modules/SmoothedGainer.h"
#include "scripting/dsp/modules/StereoWidener.h"

namespace kobu
{

void KobuCoreDspFactory::registerModules()
{
    using namespace ScriptingDsp;

    registerModule<Delay> ("delay");
    registerModule<SignalSmoother> ("smoother");
    registerModule<SmoothedGainer> ("smoothed_gainer");
    registerModule<StereoWidener> ("stereo");
    registerModule<SineGenerator> ("sine");
    registerModule<NoiseGenerator> ("noise");
    registerModule<Allpass> ("allpass");
    registerModule<MidSideEncoder> ("ms_encoder");
    registerModule<PeakMeter> ("peak_meter");
    registerModule<AdditiveSynthesiser> ("additive_synth");
    registerModule<GlitchCreator> ("glitch_creator");
    registerModule<Biquad> ("biquad");
}

} // namespace kobu
