#include "scripting/components/ui/AudioWaveformWrapper.h"

#include "core/synth/ScriptableSampler.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "scripting/laf/ui/ScriptedLookAndFeelCSSLaf.h"

namespace kobu::ScriptCreatedComponentWrappers
{

namespace
{
    AudioWaveformWrapper::SamplerDisplayCreator& audioWaveformSamplerCreator()
    {
        static AudioWaveformWrapper::SamplerDisplayCreator creator;
        return creator;
    }
} // namespace

void AudioWaveformWrapper::setSamplerDisplayCreator (SamplerDisplayCreator creator)
{
    audioWaveformSamplerCreator() = std::move (creator);
}

AudioWaveformWrapper::AudioWaveformWrapper (Holder& holder, int index)
    : ScriptCreatedComponentWrapper (holder, index)
{
    auto* w = getScriptWaveform();
    auto* module = w != nullptr ? w->getConnectedProcessor() : nullptr;

    if (module != nullptr && dynamic_cast<ScriptableSampler*> (module) != nullptr && audioWaveformSamplerCreator())
    {
        auto made = audioWaveformSamplerCreator() (*module);

        if (made.display != nullptr)
        {
            made.display->setName (w->getName().toString());
            samplerListener = std::move (made.listener);
            widget = std::move (made.display);
        }
    }

    if (widget == nullptr)
    {
        auto display = std::make_unique<MultiChannelAudioBufferDisplay>();

        if (w != nullptr)
        {
            display->setName (w->getName().toString());
            display->setComplexDataUIBase (w->getAudioFile());
        }

        widget = std::move (display);
    }

    applyAllProperties();
    giveEdgesTheStyleSheetLook();
    giveThumbnailTheScriptLook();
}

void AudioWaveformWrapper::giveEdgesTheStyleSheetLook()
{
    auto* display = getAudioDisplay();
    auto* css = dynamic_cast<ScriptingObjects::ScriptedLookAndFeel::CSSLaf*> (getLocalLookAndFeel());

    if (display == nullptr || css == nullptr)
        return;

    // The areas give their edges a look of their own, which a look set on the display would
    // never reach; areas may sit inside other areas.
    std::function<void (juce::Component&)> giveTo = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (dynamic_cast<juce::ResizableEdgeComponent*> (child) != nullptr)
                child->setLookAndFeel (css);

            giveTo (*child);
        }
    };

    giveTo (*display);
}

void AudioWaveformWrapper::giveThumbnailTheScriptLook()
{
    auto* display = getAudioDisplay();

    if (display == nullptr)
        return;

    // The component's own look when it draws waveforms, else the interface's; with neither,
    // the display keeps its own.
    using Methods = KobuAudioThumbnail::LookAndFeelMethods;
    auto* laf = getLocalLookAndFeel();

    if (dynamic_cast<Methods*> (laf) == nullptr)
        laf = &getHolder().getWidgetContainer().getLookAndFeel();

    if (dynamic_cast<Methods*> (laf) != nullptr)
        display->getThumbnail().setLookAndFeel (laf);
}

AudioWaveformWrapper::~AudioWaveformWrapper()
{
    // The listener goes first: it refers to the display.
    samplerListener.reset();
}

void AudioWaveformWrapper::reconnectDisplay()
{
    auto* w = getScriptWaveform();

    if (w == nullptr)
        return;

    if (samplerListener != nullptr)
    {
        samplerListener->setSoundIndex ((int) w->getPropertyValue (w->getIndexPropertyId()));
        return;
    }

    // A sampler named after the wrapper was built: its sounds need the sampler's display,
    // which only a rebuilt interface makes. The file display keeps what it shows.
    if (dynamic_cast<ScriptableSampler*> (w->getConnectedProcessor()) != nullptr)
        return;

    if (auto* display = getDisplay())
        display->setComplexDataUIBase (w->getAudioFile());
}

void AudioWaveformWrapper::applyColours()
{
    auto* w = getScriptWaveform();
    auto* display = getAudioDisplay();

    if (w == nullptr || display == nullptr)
        return;

    const auto colour = [w] (int index) { return juce::Colour (getColourValueFromVar (w->getPropertyValueByIndex (index))); };
    auto& thumbnail = display->getThumbnail();

    // The script's first item colour is the thumbnail's colour 1 (its outline), the second
    // its colour 2 (its fill); the text colour is its colour 3, kept for looks that draw
    // with it.
    display->setColour (AudioDisplayComponent::bgColourId, colour (ScriptAudioWaveform::bgColour));
    thumbnail.setColour (KobuAudioThumbnail::textColour, colour (ScriptAudioWaveform::itemColour));
    thumbnail.setColour (KobuAudioThumbnail::itemColour, colour (ScriptAudioWaveform::itemColour2));
    thumbnail.setColour (3, colour (ScriptAudioWaveform::textColour));
}

void AudioWaveformWrapper::updateWidgetProperty (int index, const juce::var& newValue)
{
    ScriptCreatedComponentWrapper::updateWidgetProperty (index, newValue);

    auto* w = getScriptWaveform();
    auto* display = getAudioDisplay();

    if (w == nullptr || display == nullptr)
        return;

    const auto id = w->getIdFor (index);
    auto& thumbnail = display->getThumbnail();
    auto* fileDisplay = getDisplay();
    auto* firstArea = display->getNumAreas() > 0 ? display->getSampleArea (0) : nullptr;

    // The names of the display's own properties, looked up in JUCE's identifier pool once.
    static const struct
    {
        juce::Identifier itemColour3 { "itemColour3" }, opaque { "opaque" }, showLines { "showLines" },
                         enableRange { "enableRange" },
                         loadWithLeftClick { "loadWithLeftClick" }, showFileName { "showFileName" };
    } names;

    if (index == ScriptAudioWaveform::processorId || id == w->getIndexPropertyId())
        reconnectDisplay();
    else if (index == ScriptAudioWaveform::enabled)
    {
        if (firstArea != nullptr)
            firstArea->setEnabled ((bool) newValue);
    }
    else if (index == ScriptAudioWaveform::tooltip)
        display->setTooltip (newValue.toString());
    else if ((index >= ScriptAudioWaveform::bgColour && index <= ScriptAudioWaveform::textColour) || id == names.itemColour3)
        applyColours();
    else if (id == names.opaque)
        display->setOpaque ((bool) newValue);
    else if (id == names.showLines)
    {
        // The thumbnail's own guide lines, drawn in each lane with its item colour.
        auto options = thumbnail.getRenderOptions();
        options.drawHorizontalLines = (bool) newValue;
        thumbnail.setRenderOptions (options);
    }
    else if (id == names.enableRange)
    {
        if (firstArea != nullptr)
            firstArea->setAreaEnabled ((bool) newValue);
    }
    else if (id == names.loadWithLeftClick)
    {
        if (fileDisplay != nullptr)
            fileDisplay->loadWithLeftClick = (bool) newValue;
    }
    else if (id == names.showFileName)
    {
        if (fileDisplay != nullptr)
            fileDisplay->showFileName = (bool) newValue;
    }

    thumbnail.repaint();
    display->repaint();
}

} // namespace kobu::ScriptCreatedComponentWrappers
