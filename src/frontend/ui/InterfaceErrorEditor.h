#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace kobu
{

/** The editor that the plug-in gives a host when its interface could not be made.

    A host that was told the plug-in has an editor expects one from createEditor(): instead of
    the interface it gets this small window, which says that the interface could not be opened
    and names the error (the console and the debug log have it too). It touches nothing of the
    engine, so it opens on any thread a host makes editors on; the instance plays on, and the
    next editor tries the interface again.
*/
class InterfaceErrorEditor : public juce::AudioProcessorEditor
{
public:
    InterfaceErrorEditor (juce::AudioProcessor& processor, const juce::String& error);
    ~InterfaceErrorEditor() override;

    /** The error that the window names. */
    const juce::String& getError() const noexcept   { return error; }

    void paint (juce::Graphics& g) override;

private:
    const juce::String error;

    JUCE_DECLARE_NON_COPYABLE (InterfaceErrorEditor)
};

} // namespace kobu
