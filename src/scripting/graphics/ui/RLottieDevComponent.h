#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include "scripting/graphics/ui/RLottieComponent.h"
#include "ui/laf/KoPropertyPanelLookAndFeel.h"

namespace kobu
{

class RLottieManager;

/** The development panel of Lottie animations: a preview above a row of controls and a code
    editor with the animation's text.

    "Load" takes the clipboard's text (JSON, or the compressed form that "Compress" makes),
    writes its JSON over several lines into the editor and shows the animation from frame 0.
    "Compress" replaces the editor's JSON by the compressed text form that scripts pass to
    the framework's Lottie objects. "Play" plays and stops (its text becomes "Stop"; the
    timeline follows the preview and cannot be dragged meanwhile); dragging "Timeline" stops
    playing and shows the frame under the thumb. "Apply changes" has no action.

    When the Lottie manager carries a message (it cannot render), the panel shows only that
    message. Message thread only.
*/
class RLottieDevComponent : public juce::Component,
                            private juce::Timer
{
public:
    explicit RLottieDevComponent (juce::WeakReference<RLottieManager> manager);
    ~RLottieDevComponent() override;

    /** Loads a text as "Load" does with the clipboard's. */
    void loadText (const juce::String& text);

    /** What "Compress" does. */
    void compress();

    /** What a click on "Play" does, after the button toggled. */
    void playStateChanged();

    /** What moving "Timeline" does. */
    void timelineMoved();

    juce::CodeDocument& getDocument() noexcept                      { return document; }
    RLottieComponent& getPreview() noexcept                         { return preview; }
    juce::TextButton& getPlayButton() noexcept                      { return playButton; }
    juce::Slider& getTimeline() noexcept                            { return timeline; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void timerCallback() override;

    KoPropertyPanelLookAndFeel laf;
    juce::WeakReference<RLottieManager> manager;
    RLottieComponent preview;
    juce::CodeDocument document;
    juce::CodeEditorComponent editor { document, nullptr };
    juce::TextButton loadButton { "Load" }, applyButton { "Apply changes" };
    juce::Slider timeline { "Timeline" };
    juce::TextButton playButton { "Play" }, compressButton { "Compress" };

    JUCE_DECLARE_NON_COPYABLE (RLottieDevComponent)
};

} // namespace kobu
