#pragma once

#include "modules/sampler/ui/SamplerSoundWaveform.h"
#include "modules/sampler/ui/SamplerWaveformConnection.h"
#include "ui/tiles/PanelWithProcessorConnection.h"

#include <memory>

namespace kobu
{

/** A panel that shows one sound of the connected sampler as a SamplerSoundWaveform.

    The index picks the sound: -1 follows the sound of the sampler's last started voice (the
    map's first sound until a note plays), n shows the sampler's sound n and stays with that
    index when the map changes. Dragged ranges are written into the sound, as on a script
    waveform bound to a sampler (SamplerWaveformConnection does both).

    It takes samplers ("StreamingSampler"), so a sample-map connector in the same container
    drives it. The panel owns the connection; its content is the display. Message thread.
*/
class SamplerSoundWaveform::Panel : public PanelWithProcessorConnection
{
public:
    Panel (MainController* mc, FloatingTile* parentTile);
    ~Panel() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override             { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override    { return "StreamingSampler"; }

    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;

    /** A panel left without a display lets its connection go. */
    void contentChanged() override;

    /** The shown display, or null while no sampler is connected. */
    SamplerSoundWaveform* getDisplay() const noexcept;

    /** What keeps the display bound to the sampler, or null while none is connected. */
    SamplerWaveformConnection* getConnection() const noexcept { return connection.get(); }

private:
    std::unique_ptr<SamplerWaveformConnection> connection;

    JUCE_DECLARE_NON_COPYABLE (Panel)
};

} // namespace kobu
