/*
 * Connects the node's slot and parameter list to the convolution engine. A delivered file is
 * stored first, then looked up through getImpulseSource, and starts a rebuild only once the engine
 * is prepared.
 */
#include "nodegraph/filters/convolution.h"

#include "nodegraph/core/Error.h"
#include "nodegraph/parameter/DefinitionBuilder.h"
#include "complexdata/MultiChannelAudioBuffer.h"

namespace vantra::filters
{

const juce::Identifier& convolution::getStaticId()
{
    static const juce::Identifier id ("convolution");
    return id;
}

void convolution::prepare (PrepareSpecs specs)
{
    // Checked before prepareEngine, so a refused block size leaves the engine as it was.
    if (specs.blockSize == 1)
        Error::throwError (Error::NoFrameProcessing, 0, 0);

    prepareEngine (specs.sampleRate, specs.blockSize);
}

void convolution::setExternalData (const brel::ExternalData& d, int slotIndex)
{
    // Must come first: getImpulseSource reads the object from externalData. An empty block is
    // therefore stored too, but returns below without a rebuild.
    data::base::setExternalData (d, slotIndex);

    if (d.dataType == brel::ExternalData::DataType::numDataTypes || d.numSamples == 0 || d.numChannels == 0 || d.data == nullptr)
        return;

    if (auto* file = getImpulseSource())
        file->setExcludedProviderIds ({ juce::Identifier ("SampleMap"), juce::Identifier ("SFZ") });

    if (isPrepared())
        rebuildImpulseNow();
}

kobu::MultiChannelAudioBuffer* convolution::getImpulseSource()
{
    // Null when the slot holds no object or one of another type, so callers must check.
    return dynamic_cast<kobu::MultiChannelAudioBuffer*> (externalData.obj);
}

const kobu::MultiChannelAudioBuffer* convolution::getImpulseSource() const
{
    return dynamic_cast<const kobu::MultiChannelAudioBuffer*> (externalData.obj);
}

void convolution::createParameters (juce::Array<parameter::Definition>& list)
{
    parameter::DefinitionBuilder<convolution> b (*this, list);
    // The template numbers are the P values that setParameter branches on; change both together.
    b.addWithNames<0> ("Gate", { "Off", "On" }, 1.0f);
    b.add<1> ("Predelay", 0.0f, 1000.0f, 1.0f, 1.0f, 0.0f, "Time");
    b.add<2> ("Damping", -100.0f, 0.0f, 0.1f, 5.4222708f, 0.0f, "Decibel");
    b.add<3> ("HiCut", 20.0f, 20000.0f, 1.0f, 0.22990456f, 20000.0f, "Frequency");
    b.addWithNames<4> ("Multithread", { "Off", "On" }, 0.0f);
}

} // namespace vantra::filters
