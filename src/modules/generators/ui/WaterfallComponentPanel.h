#pragma once

#include "ui/panels/WaterfallComponent.h"
#include "ui/tiles/PanelWithProcessorConnection.h"

namespace kobu
{

/** The panel "WavetableWaterfall": the tables of one sound of the connected wavetable
    synthesiser as a WaterfallComponent. The index picks the sound (-1 the first).

    Its eight properties live in the component it shows: each new component starts from its
    own construction values, and fromDynamicObject() applies the panel's. New "Displacement",
    "NumDisplayTables", "Margin" or "DownsamplingFactor" values take effect at the next resize.
*/
class WaterfallComponent::Panel : public PanelWithProcessorConnection
{
public:
    enum WaterfallPropertyIds
    {
        Displacement = PanelWithProcessorConnection::numPanelPropertyIds,
        LineThickness,
        IsometricFactor,
        AlphaDataId,
        NumDisplayTables,
        DownsamplingFactor,
        GainGamma,
        Margin,
        numWaterfallPropertyIds
    };

    Panel (MainController* mc, FloatingTile* parentTile);
    ~Panel() override;

    static juce::Identifier getPanelId();
    juce::Identifier getTypeId() const override             { return getPanelId(); }
    juce::Identifier getProcessorTypeId() const override    { return "WavetableSynth"; }

    juce::Component* createContentComponent (int index) override;
    void fillModuleList (juce::StringArray& moduleList) override;

    int getNumDefaultableProperties() const override        { return numWaterfallPropertyIds; }
    juce::Identifier getDefaultablePropertyId (int index) const override;
    juce::var getDefaultProperty (int index) const override;

    juce::var toDynamicObject() const override;
    void fromDynamicObject (const juce::var& object) override;

    WaterfallComponent* getWaterfall() const noexcept;

    JUCE_DECLARE_NON_COPYABLE (Panel)
};

} // namespace kobu
