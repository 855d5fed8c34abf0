/*
 * Connects the clipboard, the code document, the preview and the play controls. Two timers run
 * while playing: the preview's own moves the frames, and the panel's copies the current frame to
 * the timeline. Button and slider callbacks lead to the public methods, and the play button's
 * toggle state decides whether playback is on.
 */
#include "scripting/graphics/ui/RLottieDevComponent.h"

#include "frontend/controller/RLottieManager.h"

namespace kobu
{

RLottieDevComponent::RLottieDevComponent (juce::WeakReference<RLottieManager> m)
    : manager (m),
      preview (m)
{
    setLookAndFeel (&laf);
    // The button flips its state before onClick runs, so playStateChanged() reads the new state.
    playButton.setClickingTogglesState (true);

    // The preview fills every pixel with its background before the frame, so the panel
    // need not paint beneath it.
    preview.setOpaque (true);

    for (auto* c : std::initializer_list<juce::Component*> { &preview, &editor, &loadButton, &applyButton, &playButton, &timeline, &compressButton })
        addAndMakeVisible (c);

    // Hides the controls so that the message drawn by paint() is not covered. This is decided
    // once, here, whereas paint() asks the manager each time.
    if (auto* mgr = manager.get(); mgr != nullptr && mgr->getErrorText().isNotEmpty())
        for (auto* c : getChildren())
            c->setVisible (false);

    timeline.setColour (juce::Slider::thumbColourId, juce::Colour (0xff888888));
    editor.setColour (juce::CodeEditorComponent::backgroundColourId, juce::Colour (0xff333333));

    // Without a tokeniser the whole text takes the default text colour, which the
    // look-and-feel leaves black: unreadable on the dark background.
    editor.setColour (juce::CodeEditorComponent::defaultTextColourId, juce::Colour (0xffdddddd));
    editor.setColour (juce::CodeEditorComponent::lineNumberTextId, juce::Colour (0x88ffffff));

    loadButton.onClick = [this] { loadText (juce::SystemClipboard::getTextFromClipboard()); };
    compressButton.onClick = [this] { compress(); };
    playButton.onClick = [this] { playStateChanged(); };
    timeline.onValueChange = [this] { timelineMoved(); };

    timeline.setSliderStyle (juce::Slider::LinearBar);
    timeline.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The timeline holds a fraction of the animation, not a frame number, so its range fits
    // animations of any length.
    timeline.setRange (0.0, 1.0, 0.001);

    // Triggers resized(), which lays out the children added above.
    setSize (800, 600);
}

RLottieDevComponent::~RLottieDevComponent()
{
    stopTimer();
    // The component base outlives the laf member, so it must let go of it before the members are
    // destroyed.
    setLookAndFeel (nullptr);
}

void RLottieDevComponent::loadText (const juce::String& text)
{
    // The decoded JSON feeds both the editor and the animation; the reformatted text is for
    // display only.
    const auto json = RLottieAnimation::decodeText (text);
    document.replaceAllContent (juce::JSON::toString (juce::JSON::parse (json), false, 15));

    RLottieAnimation::Ptr animation (new RLottieAnimation (manager, json));
    animation->setDoubleScale();
    preview.setAnimation (animation);
    preview.setFrame (0);
}

void RLottieDevComponent::compress()
{
    document.replaceAllContent (RLottieAnimation::compressLottieJson (document.getAllContent()));
}

void RLottieDevComponent::playStateChanged()
{
    const auto on = playButton.getToggleState();
    timeline.setEnabled (! on);

    if (on)
    {
        startTimer (50);

        // A rate of 30 gives 1000 / 30 = 33 ms after truncation. Without a positive rate the
        // preview's timer is not started.
        if (auto* a = preview.getAnimation(); a != nullptr && a->getFrameRate() > 0.0)
            preview.startFrameTimer ((int) (1000.0 / a->getFrameRate()));
    }
    else
    {
        stopTimer();
        preview.stopFrameTimer();
    }

    const juce::String text (on ? "Stop" : "Play");

    if (playButton.getButtonText() != text)
        playButton.setButtonText (text);
}

void RLottieDevComponent::timelineMoved()
{
    // Turning the button off with a synchronous notification runs playStateChanged(), so both
    // timers have stopped before the frame is set. If it is already off, nothing is sent.
    playButton.setToggleState (false, juce::sendNotificationSync);

    if (auto* a = preview.getAnimation())
    {
        // With 120 frames, a thumb at 0.25 shows frame 30.
        preview.setFrame (juce::roundToInt (timeline.getValue() * (double) a->getNumFrames()));
        preview.repaint();
    }
}

void RLottieDevComponent::timerCallback()
{
    if (! playButton.getToggleState())
        return;

    auto* a = preview.getAnimation();
    const auto value = (a != nullptr && a->getNumFrames() > 0) ? (double) preview.getCurrentFrame() / (double) a->getNumFrames() : 0.0;
    // A notification here would reach timelineMoved(), which switches playing off at the first
    // tick.
    timeline.setValue (value, juce::dontSendNotification);
}

void RLottieDevComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff555555));

    if (auto* mgr = manager.get(); mgr != nullptr && mgr->getErrorText().isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.drawText (mgr->getErrorText(), getLocalBounds(), juce::Justification::centred, true);
    }
}

// Cuts the area from the bottom up and leaves the rest to the preview. At 800 x 600 the editor
// takes 200 rows, the controls 28 and the preview 372. Buttons are taken from both ends of the
// row, so the timeline gets the middle: 800 - 200 - 160 = 440, less 5 on each side. In a narrow
// panel the buttons taken last shrink first.
void RLottieDevComponent::resized()
{
    auto area = getLocalBounds();
    const auto h = area.getHeight();

    editor.setBounds (area.removeFromBottom (h / 3));

    auto row = area.removeFromBottom (juce::jmin (area.getHeight(), 28));
    loadButton.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 100)));
    applyButton.setBounds (row.removeFromLeft (juce::jmin (row.getWidth(), 100)));
    compressButton.setBounds (row.removeFromRight (juce::jmin (row.getWidth(), 80)));
    playButton.setBounds (row.removeFromRight (juce::jmin (row.getWidth(), 80)));
    timeline.setBounds (row.reduced (5, 2));

    preview.setBounds (area.withTrimmedLeft (juce::jmin (area.getWidth(), 5)));
}

} // namespace kobu
