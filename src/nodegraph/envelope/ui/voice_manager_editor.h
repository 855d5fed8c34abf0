#pragma once

#include "nodegraph/core/PolyHandler.h"
#include "ui/laf/KobuShapeButton.h"
#include "update/PooledUIUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantra::envelope::ui
{

/** The body of the "voice_manager" and "silent_killer" nodes: how many voices the network's
    voice resetter reports as active ("1 active voice", "2 active voices"), or, without a
    resetter, "    Add a VantraVoiceKillerEnvelope."; its round warning button ("panic", a
    shape button of the look-and-feel, whose icon the editor gives for any name) resets every
    voice at once.

    It polls the resetter through the node's voice handler (the one the node held when the
    editor was made) on its pooled timer and repaints only when the count or the presence of
    the resetter changed. Message thread only.
*/
class voice_manager_editor : public juce::Component,
                             public kobu::PooledUIUpdater::SimpleTimer,
                             public kobu::PathFactory
{
public:
    static constexpr int defaultWidth = 256;
    static constexpr int defaultHeight = 42;

    voice_manager_editor (kobu::PooledUIUpdater* updater, brel::Types::PolyHandler* voiceHandler);
    ~voice_manager_editor() override;

    /** The creator the editor map lists for the voice nodes: object is the node's object. */
    static juce::Component* createExtraComponent (void* object, kobu::PooledUIUpdater* updater);

    /** The warning icon: a ring with an exclamation mark. */
    static juce::Path createIcon();

    /** The warning icon, whatever the name (the button asks for "panic" and its off shape). */
    juce::Path createPath (const juce::String&) const override  { return createIcon(); }

    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The text shown now. */
    juce::String getText() const;

    /** The colour of the text for the mouse state and the active-voice count. */
    juce::Colour getTextColour() const;

    /** Resets every voice through the resetter, if there is one (what the button does). */
    void resetAllVoices();

    juce::Button& getResetButton() noexcept         { return resetButton; }
    int getNumActiveVoices() const noexcept         { return activeVoices; }
    bool hasResetter() const noexcept               { return resetterPresent; }

private:
    brel::Types::VoiceResetter* getResetter() const noexcept;

    int activeVoices = 0;
    brel::Types::PolyHandler* const handler;
    bool resetterPresent = false;
    kobu::KobuShapeButton resetButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (voice_manager_editor)
};

} // namespace vantra::envelope::ui
