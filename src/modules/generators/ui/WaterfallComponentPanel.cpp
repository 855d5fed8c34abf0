/*
 * Shows the tables of one sound of a connected WavetableSynth in a tile and translates between the
 * panel's stored properties and the component's fields. createContentComponent() builds the
 * component, gives it the panel's colours and installs a callback through which it asks for the
 * current sound and table position. The property values live in the component, so
 * toDynamicObject() reads them from there and fromDynamicObject() writes them back. Both also work
 * while no component exists: the first then stores the defaults and the second leaves the eight
 * values unapplied.
 */
#include "modules/generators/ui/WaterfallComponentPanel.h"

#include "core/synth/ModulatorSynth.h"
#include "frontend/controller/MainController.h"
#include "modules/generators/WavetableSynth.h"
#include "scripting/graphics/PathObject.h"

namespace kobu
{

namespace waterfallPanelHelpers
{
    // The reference-counted pointer from getSound() is a temporary, so the raw pointer returned
    // here does not keep the sound alive. A sound of another type gives null, as does an index
    // equal to the number of sounds.
    WavetableSound* waterfallSoundAt (ModulatorSynth* synth, int index)
    {
        if (synth == nullptr || ! juce::isPositiveAndBelow (index, synth->getNumSounds()))
            return nullptr;

        return dynamic_cast<WavetableSound*> (synth->getSound (index).get());
    }
} // namespace waterfallPanelHelpers

// These are only defaults; createContentComponent() reads the colours in force when it builds the
// component and maps them to the component's own colour ids.
WaterfallComponent::Panel::Panel (MainController* mc, FloatingTile* parentTile)
    : PanelWithProcessorConnection (mc, parentTile)
{
    using Ids = FloatingTileContent::ColourHolder;
    setDefaultColour (Ids::bgColour, juce::Colour (0xff222222));
    setDefaultColour (Ids::textColour, juce::Colour (0x80ffffff));
    setDefaultColour (Ids::itemColour1, juce::Colour (0xffffffff));
    setDefaultColour (Ids::itemColour2, juce::Colour (0x0dffffff));
    // An alpha of zero: until a colour is set, tableColour is fully transparent.
    setDefaultColour (Ids::itemColour3, juce::Colour (0x00ffffff));
}

WaterfallComponent::Panel::~Panel() = default;

juce::Identifier WaterfallComponent::Panel::getPanelId()
{
    // Static, so the identifier's text is looked up in JUCE's string pool once and not on every
    // call.
    static const juce::Identifier id ("WavetableWaterfall");
    return id;
}

WaterfallComponent* WaterfallComponent::Panel::getWaterfall() const noexcept
{
    // Null while the panel has no content, which is the case after createContentComponent() found
    // no synthesiser.
    return dynamic_cast<WaterfallComponent*> (getContentComponent());
}

juce::Identifier WaterfallComponent::Panel::getDefaultablePropertyId (int index) const
{
    // The order must match WaterfallPropertyIds, because the position in this array is the id
    // minus Displacement. LineThickness, for example, is Displacement + 1 and reads ids[1].
    static const juce::Identifier ids[] = { "Displacement", "LineThickness", "IsometricFactor", "AlphaData",
                                            "NumDisplayTables", "DownsamplingFactor", "GainGamma", "Margin" };

    if (index >= Displacement && index < numWaterfallPropertyIds)
        return ids[index - Displacement];

    return PanelWithProcessorConnection::getDefaultablePropertyId (index);
}

juce::var WaterfallComponent::Panel::getDefaultProperty (int index) const
{
    using namespace waterfallPanelHelpers;

    switch (index)
    {
        // Points are kept as script arrays, the form that fromDynamicObject() reads back with
        // getPointFromVar().
        case Displacement:          return pointToScriptArray ({ 0.5f, -1.0f });
        case LineThickness:         return pointToScriptArray ({ 2.0f, 1.0f });
        case IsometricFactor:       return 0.0;
        case AlphaDataId:           return AlphaData().toVar();
        case NumDisplayTables:      return 32;
        case DownsamplingFactor:    return 2.0;
        case GainGamma:             return 1.0;
        case Margin:                return 5.0;
        default:                    return PanelWithProcessorConnection::getDefaultProperty (index);
    }
}

juce::var WaterfallComponent::Panel::toDynamicObject() const
{
    using namespace waterfallPanelHelpers;
    auto obj = PanelWithProcessorConnection::toDynamicObject();

    if (auto* wc = getWaterfall())
    {
        storePropertyInObject (obj, Displacement, pointToScriptArray (wc->displacement), {});
        storePropertyInObject (obj, LineThickness, pointToScriptArray ({ wc->lineThickness[0], wc->lineThickness[1] }), {});
        storePropertyInObject (obj, NumDisplayTables, wc->numDisplayTables, {});
        storePropertyInObject (obj, IsometricFactor, wc->isometricFactor, {});
        storePropertyInObject (obj, AlphaDataId, wc->getAlphaData().toVar(), {});
        storePropertyInObject (obj, DownsamplingFactor, wc->downsamplingFactor, {});
        storePropertyInObject (obj, GainGamma, wc->gainGamma, {});
        storePropertyInObject (obj, Margin, wc->margin, {});
    }
    else
    {
        // The casts make the list one of plain ints, the type that getDefaultProperty() and the
        // loop variable use.
        for (int i : { (int) Displacement, (int) LineThickness, (int) NumDisplayTables, (int) IsometricFactor,
                       (int) AlphaDataId, (int) DownsamplingFactor, (int) GainGamma, (int) Margin })
            storePropertyInObject (obj, i, getDefaultProperty (i), {});
    }

    return obj;
}

void WaterfallComponent::Panel::fromDynamicObject (const juce::var& object)
{
    using namespace waterfallPanelHelpers;
    // The base class goes first and the component is fetched only afterwards, so the values reach
    // whichever component is in place once the base has applied its own properties.
    PanelWithProcessorConnection::fromDynamicObject (object);

    auto* wc = getWaterfall();

    if (wc == nullptr)
        return;

    // A value that is no array of two numbers reads as (0, 0), as a script's point does.
    if (const auto d = getPointFromVar (getPropertyWithDefault (object, Displacement)); d != wc->displacement)
    {
        wc->displacement = d;
        wc->repaint();
    }

    const auto thickness = getPointFromVar (getPropertyWithDefault (object, LineThickness));
    wc->lineThickness[0] = thickness.x;
    wc->lineThickness[1] = thickness.y;
    wc->isometricFactor = (float) getPropertyWithDefault (object, IsometricFactor);
    wc->setAlphaData (AlphaData::fromVar (getPropertyWithDefault (object, AlphaDataId)));
    wc->numDisplayTables = (int) getPropertyWithDefault (object, NumDisplayTables);
    // Limited to 0.25 ... 8, so a stored 0 becomes 0.25 and a stored 20 becomes 8.
    wc->downsamplingFactor = juce::jlimit (0.25f, 8.0f, (float) getPropertyWithDefault (object, DownsamplingFactor));
    wc->gainGamma = (float) getPropertyWithDefault (object, GainGamma);
    wc->margin = (float) getPropertyWithDefault (object, Margin);
}

juce::Component* WaterfallComponent::Panel::createContentComponent (int index)
{
    using namespace waterfallPanelHelpers;
    auto* synth = dynamic_cast<WavetableSynth*> (getConnectedProcessor());

    if (synth == nullptr)
        return nullptr;

    // An index of -1 becomes 0 here, and the callback below captures this corrected value.
    const auto soundIndex = juce::jmax (0, index);
    auto wc = std::make_unique<WaterfallComponent> (getPanelMainController(), synth, waterfallSoundAt (synth, soundIndex));

    using Ids = FloatingTileContent::ColourHolder;
    // JUCE does not paint what lies behind an opaque component, so the flag may be set only when
    // the background has full alpha; otherwise stale pixels would show through.
    wc->setOpaque (getColour (Ids::bgColour).isOpaque());
    wc->setColour (backgroundColour, getColour (Ids::bgColour));
    wc->setColour (activeTableColour, getColour (Ids::itemColour1));
    wc->setColour (frameColour, getColour (Ids::itemColour2));
    wc->setColour (tableColour, getColour (Ids::itemColour3));
    wc->setColour (textColour, getColour (Ids::textColour));

    // The callback belongs to the component, which can outlive the synthesiser. The weak reference
    // turns null when the processor is deleted, and the callback then returns default display
    // data.
    juce::WeakReference<Processor> weak (synth);

    wc->displayFunction = [weak, soundIndex]
    {
        DisplayData d;
        auto* s = dynamic_cast<WavetableSynth*> (weak.get());

        if (s == nullptr)
            return d;

        // The sound is looked up by index on each call rather than captured, so the callback holds
        // no pointer to a sound that has since been replaced.
        d.sound = waterfallSoundAt (s, soundIndex);
        const auto p = s->getDisplayIndex();
        const auto r = s->getReversed();
        // Blends between the position and its mirror image by the reversed amount: with p = 0.25,
        // r = 0 gives 0.25, r = 1 gives 0.75 and r = 0.5 gives 0.5.
        d.position = p * (1.0f - r) + r * (1.0f - p);
        return d;
    };

    // Ownership passes to the caller with the raw pointer.
    return wc.release();
}

void WaterfallComponent::Panel::fillModuleList (juce::StringArray& moduleList)
{
    // Lists the same type that createContentComponent() casts to, so a module chosen from the list
    // can be shown.
    fillModuleListWithType<WavetableSynth> (moduleList);
}

} // namespace kobu
