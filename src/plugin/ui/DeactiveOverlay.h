#pragma once

#include "frontend/OverlayMessageBroadcaster.h"
#include "frontend/controller/ControlledObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace kobu
{

/** The overlay that lies over the whole plug-in editor and blocks it while a problem needs
    the user's attention: a missing application folder, samples that are not installed or
    cannot be found, an unsuitable audio block size, or an error or information message.

    It shows a blurred, darkened picture of the editor behind a centred description and,
    depending on the problem, the buttons "Install Samples", "Choose Sample Folder" and a
    dismiss button ("Ignore" or "OK"). Problems arrive as overlay messages (a state number and
    a text) through the main controller's OverlayMessageBroadcaster; several states can be
    active at once, and the lowest one gives the text. A state that was sent before the
    overlay was made (a critical error while the plug-in was created, missing samples found
    while a map loaded) is shown at once.

    The picture of the editor is taken once per showing, with the overlay hidden, and is
    processed (noise and blurs) in an asynchronous update, never in paint(). When the last
    state is cleared the overlay goes at the next 30 ms tick.

    Message thread only.
*/
class DeactiveOverlay : public juce::Component,
                        public juce::Button::Listener,
                        public ControlledObject,
                        public juce::Timer,
                        public juce::AsyncUpdater,
                        public OverlayMessageBroadcaster::Listener
{
public:
    /** The overlay states, as the broadcaster numbers them. */
    enum State
    {
        MissingAppFolder = OverlayMessageBroadcaster::AppDataDirectoryNotFound,
        FatalMessage = OverlayMessageBroadcaster::CriticalCustomErrorMessage,
        SampleArchiveNeeded = OverlayMessageBroadcaster::SamplesNotInstalled,
        SampleFolderMissing = OverlayMessageBroadcaster::SamplesNotFound,
        BufferSizeMismatch = OverlayMessageBroadcaster::IllegalBufferSize,
        ErrorMessage = OverlayMessageBroadcaster::CustomErrorMessage,
        InfoMessage = OverlayMessageBroadcaster::CustomInformation
    };

    explicit DeactiveOverlay (MainController* mc);
    ~DeactiveOverlay() override;

    //==============================================================================
    /** Sets or clears one state and updates the visibility, the text and the layout. */
    void setState (int state, bool on);

    /** True when the state is set. */
    bool isStateSet (int state) const noexcept      { return currentState[state]; }

    /** True when any state is set. */
    bool hasAnyState() const noexcept               { return ! currentState.isZero(); }

    /** The overlay message: the text is kept for the states that show it (8, 12 and 13). */
    void overlayMessageSent (int state, const juce::String& message) override;

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;
    void timerCallback() override;
    void handleAsyncUpdate() override;

    //==============================================================================
    juce::Label& getDescriptionLabel() noexcept                 { return *descriptionLabel; }
    juce::TextButton& getInstallSamplesButton() noexcept        { return *installSamplesButton; }
    juce::TextButton& getChooseSampleFolderButton() noexcept    { return *chooseSampleFolderButton; }
    juce::TextButton& getDismissButton() noexcept               { return *dismissButton; }

    /** The processed picture that paint() draws (null before the first rebuild). */
    const juce::Image& getBackgroundImage() const noexcept      { return backgroundImage; }

    int getFadeCounter() const noexcept                         { return fadeCounter; }

    /** Adds noise of the amount to every pixel: the same random value r * amount * 128
        (r in [-1, 1), rounded) is added to red, green and blue, limited to 0 .. 255; alpha
        stays. The random generator is seeded anew on every call.
    */
    static void addNoise (juce::Image& image, float amount);

    /** The picture that paint() draws, made from a snapshot of what the overlay covers: a copy
        of it blurred with the fade's radius. A fresh snapshot first gets noise of the fade
        (fadeCounter * 0.01) and a blur of radius 6, and a fine noise (0.03) at the end; at
        the fade's steps the snapshot taken before is only blurred again.
    */
    static juce::Image createBackground (const juce::Image& snapshot, int fadeCounter, bool freshSnapshot);

    /** The look of the overlay's label and buttons: the interface script's look-and-feel when
        it made one, the dialogs' look otherwise.
    */
    static std::unique_ptr<juce::LookAndFeel> createOverlayLookAndFeel (MainController* mc);

    /** The description label of an overlay: white text in the look's message font, centred at
        the top, not editable, with the look given (which must outlive it).
    */
    static std::unique_ptr<juce::Label> createDescriptionLabel (juce::LookAndFeel& overlayLook);

private:
    void refreshLabel();
    void rebuildBackground();
    void openSampleInstaller();
    void chooseSampleFolder();
    void applyChosenSampleFolder (const juce::File& chosen);

    juce::String customMessage;

    // The sample installer opened from here (the editor owns it; it deletes itself when it closes).
    juce::Component::SafePointer<juce::Component> sampleInstaller;
    int fadeCounter = 0;

    juce::Image parentSnapshot;
    juce::Image backgroundImage;

    std::unique_ptr<juce::LookAndFeel> overlayLookAndFeel;
    std::unique_ptr<juce::Label> descriptionLabel;
    std::unique_ptr<juce::TextButton> installSamplesButton;
    std::unique_ptr<juce::TextButton> chooseSampleFolderButton;
    std::unique_ptr<juce::TextButton> dismissButton;

    juce::BigInteger currentState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeactiveOverlay)
};

} // namespace kobu
