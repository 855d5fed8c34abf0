/*
 * Connects the analyser displays to their module and to the panel that hosts them. A display
 * repaints on its own timer and asks for its colours while drawing, so it follows the panel it
 * currently sits in. The panel turns a module and an index into a component: one of three drawings
 * for an AnalyserEffect, or an editor on one display buffer for another module that has such
 * buffers. Both kinds are attached to their ring buffer before they are handed out.
 */
#include "modules/effects/ui/AudioAnalyserComponent.h"

#include "complexdata/SimpleRingBuffer.h"
#include "complexdata/ui/RingBufferDisplay.h"
#include "complexdata/ui/RingBufferDisplayFactory.h"
#include "core/modulation/ExternalDataOwners.h"
#include "core/modules/ProcessorHelpers.h"
#include "frontend/controller/MainController.h"
#include "modules/effects/AnalyserEffect.h"
#include "modules/effects/ui/FFTDisplay.h"
#include "modules/effects/ui/Goniometer.h"
#include "modules/effects/ui/Oscilloscope.h"

#include <mutex>

namespace kobu
{

AudioAnalyserComponent::AudioAnalyserComponent (Processor* analyserModule)
    : analyser (analyserModule)
{
    // With a colour of its own, findColour() below has an answer outside a panel and does not fall
    // through to the look-and-feel.
    setColour (bgColour, juce::Colours::transparentBlack);
    startTimer (refreshIntervalMs);
}

AudioAnalyserComponent::~AudioAnalyserComponent()
{
    // The timer base is destroyed after the members, so it is stopped here while the component is
    // still whole.
    stopTimer();
}

juce::Colour AudioAnalyserComponent::getColourForAnalyserBase (int colourId) const
{
    // Looked up at each call, so moving the display to another panel needs no update. Inside a
    // panel a colour set on the display itself is ignored.
    if (auto* panel = findParentComponentOfClass<Panel>())
    {
        const auto& colours = panel->getColourHolder();

        switch (colourId)
        {
            case bgColour:      return colours.getColour (FloatingTileContent::ColourHolder::bgColour);
            case itemColour1:   return colours.getColour (FloatingTileContent::ColourHolder::itemColour1);
            case itemColour2:   return colours.getColour (FloatingTileContent::ColourHolder::itemColour2);
            default:            return juce::Colours::transparentBlack;
        }
    }

    switch (colourId)
    {
        case bgColour:          return findColour (bgColour);
        case itemColour1:
        case itemColour2:       return juce::Colour (0xff555555);
        default:                return juce::Colours::transparentBlack;
    }
}

//==============================================================================
AudioAnalyserComponent::Panel::Panel (MainController* mc, FloatingTile* parentTile)
    : PanelWithProcessorConnection (mc, parentTile)
{
}

AudioAnalyserComponent::Panel::~Panel() = default;

const juce::Identifier& AudioAnalyserComponent::Panel::getPanelTypeId()
{
    static const juce::Identifier id ("AudioAnalyser");
    return id;
}

void AudioAnalyserComponent::Panel::registerContentType()
{
    // Later calls, from whichever instance or thread, find the flag set and do not register the
    // type again.
    static std::once_flag registered;

    std::call_once (registered, []
    {
        FloatingTile::ContentFactory::registerContentType (getPanelTypeId(), [] (FloatingTile* tile)
        {
            auto* mc = tile != nullptr ? tile->getMainController() : nullptr;
            return std::unique_ptr<juce::Component> (std::make_unique<Panel> (mc, tile));
        });
    });
}

void AudioAnalyserComponent::Panel::fillIndexList (juce::StringArray& indexList)
{
    // The order must match the switch in createDisplay(): entry 1, "Oscilloscope", is case 1
    // there.
    indexList.addArray ({ "Goniometer", "Oscilloscope", "Spectral Analyser" });
}

void AudioAnalyserComponent::Panel::fillModuleList (juce::StringArray& moduleList)
{
    // Lists analysers alone, although createDisplay() also accepts other modules with display
    // buffers.
    fillModuleListWithType<AnalyserEffect> (moduleList);
}

juce::Component* AudioAnalyserComponent::Panel::createContentComponent (int index)
{
    return createDisplay (getConnectedProcessor(), index).release();
}

std::unique_ptr<juce::Component> AudioAnalyserComponent::Panel::createDisplay (Processor* module, int index) const
{
    std::unique_ptr<juce::Component> c;
    const auto& colours = getColourHolder();

    // For an analyser the index picks a kind of drawing; in the other branch it picks a buffer.
    if (auto* analyserEffect = dynamic_cast<AnalyserEffect*> (module))
    {
        switch (index)
        {
            case 0: c = std::make_unique<Goniometer> (analyserEffect); break;
            case 1: c = std::make_unique<Oscilloscope> (analyserEffect); break;
            case 2: c = std::make_unique<FFTDisplay> (analyserEffect); break;
            default: break;
        }

        // An index such as 3 leaves c null; the cast of null is null too, so nothing is attached.
        if (auto* display = dynamic_cast<RingBufferComponentBase*> (c.get()))
            display->setComplexDataUIBase (analyserEffect->getAnalyserBuffer());
    }
    else if (auto* holder = dynamic_cast<ProcessorWithExternalData*> (module);
             holder != nullptr && juce::isPositiveAndBelow (index, holder->getNumDataObjects (brel::ExternalData::DataType::DisplayBuffer)))
    {
        // The index is in range here: with two buffers, -1 and 2 have already been turned away and
        // yield no display.
        auto* ring = holder->getDisplayBuffer (index);
        c = RingBufferDisplayFactory::createDisplay (ring);

        // A buffer without a special display gets the plain one, so c can be used without a check
        // below.
        if (c == nullptr)
            c = std::make_unique<RingBufferDisplay>();

        if (auto* editor = dynamic_cast<ComplexDataUIBase::EditorBase*> (c.get()))
            editor->setComplexDataUIBase (ring);

        // These editors are given copies under ids 0 to 2, while the analyser displays ask the
        // panel themselves.
        c->setColour (0, colours.getColour (ColourHolder::bgColour));
        c->setColour (1, colours.getColour (ColourHolder::itemColour1));
        c->setColour (2, colours.getColour (ColourHolder::itemColour2));
    }

    // An opaque component must cover its whole area, so an alpha of 254 already leaves the flag
    // off.
    if (c != nullptr && colours.getColour (ColourHolder::bgColour).getAlpha() == 255)
        c->setOpaque (true);

    return c;
}

void AudioAnalyserComponent::Panel::paint (juce::Graphics& g)
{
    g.fillAll (getColourHolder().getColour (ColourHolder::bgColour));
}

} // namespace kobu
