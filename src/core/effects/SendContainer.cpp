#include "core/effects/SendContainer.h"

#include "core/effects/EffectProcessorChain.h"
#include "core/synth/NoMidiInputConstrainer.h"

namespace kobu
{

SendContainer::SendContainer (MainController* mc, const juce::String& id)
    : ModulatorSynth (mc, id, 1)
{
    finaliseModChains();

    // Without voices of its own, the container runs its polyphonic effects once over the bus
    // and refuses effects that need notes.
    effectChain->setRenderPolyphonicEffectsAsMonophonic (true);

    if (auto* f = effectChain->getFactoryType())
        f->setConstrainer (new NoMidiInputConstrainer(), true);
}

SendContainer::~SendContainer()
{
    masterReference.clear();
}

juce::Identifier SendContainer::getType() const
{
    static const juce::Identifier type ("SendContainer");
    return type;
}

//==============================================================================
void SendContainer::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    if (samplesPerBlock <= 0)
        return;

    ModulatorSynth::prepareToPlay (newSampleRate, samplesPerBlock);

    ScopedAudioLock sl (*this);
    internalBuffer.setSize (getMatrix().getNumSourceChannels(), samplesPerBlock, false, false, true);
    internalBuffer.clear();
}

void SendContainer::numSourceChannelsChanged()
{
    prepareToPlay (getSampleRate(), getLargestBlockSize());
}

//==============================================================================
void SendContainer::renderWithModulators (juce::AudioBuffer<float>& outputAudio, KobuEventBuffer& inputEvents)
{
    auto& bus = internalBuffer;
    const int n = juce::jmin (outputAudio.getNumSamples(), bus.getNumSamples());

    preprocessEventBuffer (inputEvents, outputAudio.getNumSamples());

    if (n <= 0)
        return;

    // The first n samples of the bus; the view takes the bus's clear state, and hands back
    // what the effects made of it.
    auto* channels = const_cast<float* const*> (bus.getArrayOfReadPointers());
    juce::AudioBuffer<float> view (channels, bus.getNumChannels(), n);

    if (bus.hasBeenCleared())
        view.clear();

    auto& chain = *effectChain;

    chain.renderNextBlock (view, 0, n);
    chain.renderMasterEffects (view);

    if (! view.hasBeenCleared())
        bus.setNotClear();

    // Mix into the output through the matrix; gain and balance do not apply.
    const auto& m = getMatrix();

    if (! bus.hasBeenCleared())
    {
        for (int i = 0; i < bus.getNumChannels(); ++i)
        {
            if (i >= m.getNumSourceChannels())
                break;

            const int connection = m.getConnectionForSourceChannel (i);
            const int d = connection < m.getNumDestinationChannels() ? connection : -1;

            if (! juce::isPositiveAndBelow (d, outputAudio.getNumChannels()))
                continue;

            if (outputAudio.hasBeenCleared())
            {
                outputAudio.copyFrom (d, 0, bus.getReadPointer (i), n);
                outputAudio.setNotClear();
            }
            else
            {
                outputAudio.addFrom (d, 0, bus.getReadPointer (i), n);
            }
        }
    }

    RoutableProcessor::updatePeakMeters (getMatrix(), view, outputAudio, true);
    updatePeakValues (n);

    if (! bus.hasBeenCleared())
        bus.clear();
}

} // namespace kobu
