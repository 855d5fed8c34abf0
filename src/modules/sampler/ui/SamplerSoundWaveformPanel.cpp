/*
 * Builds a waveform display for the connected sampler together with the connection that keeps the
 * two in step. The base owns the display as its content and the panel owns the connection, so the
 * connection is reset when the panel goes, before new content is made and when no content is left.
 * Without a sampler the content is null.
 */
#include "modules/sampler/ui/SamplerSoundWaveformPanel.h"

#include "modules/sampler/ModulatorSampler.h"

namespace kobu
{

SamplerSoundWaveform::Panel::Panel (MainController* mc, FloatingTile* parentTile)
    : PanelWithProcessorConnection (mc, parentTile)
{
}

SamplerSoundWaveform::Panel::~Panel()
{
    // The connection listens to the display, which the base deletes after this.
    connection.reset();
}

juce::Identifier SamplerSoundWaveform::Panel::getPanelId()
{
    static const juce::Identifier id ("SamplerSoundWaveform");
    return id;
}

juce::Component* SamplerSoundWaveform::Panel::createContentComponent (int index)
{
    // The base has deleted the old display already; its connection goes with it.
    connection.reset();

    auto* sampler = dynamic_cast<ModulatorSampler*> (getConnectedProcessor());

    if (sampler == nullptr)
        return nullptr;

    auto display = std::make_unique<SamplerSoundWaveform> (sampler);
    // The connection keeps only a SafePointer to the display, so the raw pointer released below
    // leaves the base as its sole owner.
    connection = std::make_unique<SamplerWaveformConnection> (*sampler, *display);
    connection->setSoundIndex (index);
    return display.release();
}

void SamplerSoundWaveform::Panel::fillModuleList (juce::StringArray& moduleList)
{
    fillModuleListWithType<ModulatorSampler> (moduleList);
}

void SamplerSoundWaveform::Panel::contentChanged()
{
    if (getContentComponent() == nullptr)
        connection.reset();
}

SamplerSoundWaveform* SamplerSoundWaveform::Panel::getDisplay() const noexcept
{
    return dynamic_cast<SamplerSoundWaveform*> (getContentComponent());
}

} // namespace kobu
