#pragma once

#include "modules/sampler/import/XYZSampleMapProvider.h"
#include "modules/sampler/ui/SimpleSampleMapDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/**
    The editor of the "SampleMap" provider: the buffer's items above a combo box of the sample
    maps that can be loaded (those of the active expansion's sample-map pool, or the project's).
    Choosing a map loads "{XYZ::SampleMap}" followed by its name into the buffer; when the
    buffer loads a listed map, the box shows it.

    Holds its provider and buffer weakly: once either is gone, choosing does nothing. Message
    thread; buffer events from other threads reach the combo box through the message thread.
*/
class XYZSampleMapProvider::Editor : public juce::Component,
                                     public ComplexDataUIBase::EditorBase,
                                     public ComplexDataUIUpdaterBase::EventListener,
                                     private juce::ComboBox::Listener
{
public:
    explicit Editor (XYZSampleMapProvider& provider);
    ~Editor() override;

    /** Shows the buffer (a MultiChannelAudioBuffer; anything else: none) in the display and the
        box.
    */
    void setComplexDataUIBase (ComplexDataUIBase* newData) override;

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    void resized() override;

    /** Selects (without notification, on the message thread) the box item of the map that the
        buffer's reference names; a name that is not listed selects nothing.
    */
    void updateComboBoxItem();

    SimpleSampleMapDisplay& getDisplay() noexcept           { return display; }
    juce::ComboBox& getMapSelector() noexcept               { return mapSelector; }

private:
    void comboBoxChanged (juce::ComboBox* box) override;

    SimpleSampleMapDisplay display;
    juce::ComboBox mapSelector;
    juce::WeakReference<XYZSampleMapProvider> provider;
    juce::WeakReference<ComplexDataUIBase> buffer;

    JUCE_DECLARE_NON_COPYABLE (Editor)
};

} // namespace kobu
