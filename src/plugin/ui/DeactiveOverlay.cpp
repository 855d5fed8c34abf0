/*
 * Keeps a set of problem states in one bit set and turns it into a blocking overlay over the
 * plug-in editor. Overlay messages and button clicks end in setState(), which decides whether the
 * overlay appears, starts to go or merely changes, then refreshes the text and calls resized().
 * While visible, resized() asks for an asynchronous update, which photographs the parent if no
 * picture is held, processes a copy and repaints. The fade counter links these steps: it sets the
 * blur radius and the darkness, and the timer counts it down before hiding. The overlay must
 * therefore be visible and have a parent before a picture can be made.
 */
#include "plugin/ui/DeactiveOverlay.h"

#include "frontend/controller/MainController.h"
#include "frontend/controller/SampleManager.h"
#include "plugin/ui/FrontendProcessorEditor.h"
#include "resources/handlers/FrontendHandler.h"
#include "ui/widgets/SampleDataImporter.h"
#include "ui/css/StackBlur.h"
#include "ui/laf/AlertWindowLookAndFeel.h"
#include "update/PresetHandler.h"

namespace kobu
{

namespace deactiveOverlayHelpers
{
    constexpr int buttonWidth = 200;
    constexpr int buttonHeight = 32;

    // Null when the controller is null or is not a broadcaster, so callers test the result.
    OverlayMessageBroadcaster* getBroadcaster (MainController* mc)
    {
        return dynamic_cast<OverlayMessageBroadcaster*> (mc);
    }

    // These states carry their text in the message itself; the others get a fixed text from the
    // broadcaster's class.
    bool showsCustomMessage (int state) noexcept
    {
        return state == DeactiveOverlay::FatalMessage || state == DeactiveOverlay::ErrorMessage
               || state == DeactiveOverlay::InfoMessage;
    }

    // In a parent of 800 x 600, a 200 x 32 button lands at x = 300, y = 284. A child larger than
    // its parent gets a negative position and overhangs evenly.
    void centre (juce::Component& c, const juce::Component& parent, int w, int h)
    {
        c.setBounds ((parent.getWidth() - w) / 2, (parent.getHeight() - h) / 2, w, h);
    }

    FrontendHandler* getFrontendHandler (MainController* mc)
    {
        return mc != nullptr ? mc->getSampleManager().getProjectHandler() : nullptr;
    }
}

//==============================================================================
DeactiveOverlay::DeactiveOverlay (MainController* mc)
    : ControlledObject (mc)
{
    using namespace deactiveOverlayHelpers;

    // Made first and destroyed last, because the label and the buttons refer to this object
    // without owning it.
    overlayLookAndFeel = createOverlayLookAndFeel (mc);

    descriptionLabel = createDescriptionLabel (*overlayLookAndFeel);
    // Added before the buttons so that it lies beneath them: its 150 pixel high box covers the
    // area where they are placed and would otherwise take their clicks.
    addAndMakeVisible (*descriptionLabel);

    const auto makeButton = [this] (const juce::String& text)
    {
        auto b = std::make_unique<juce::TextButton> (text);
        addAndMakeVisible (*b);
        b->setLookAndFeel (overlayLookAndFeel.get());
        b->addListener (this);
        return b;
    };

    installSamplesButton = makeButton ("Install Samples");
    chooseSampleFolderButton = makeButton ("Choose Sample Folder");
    dismissButton = makeButton ("Ignore");

    // Listening starts after the label and buttons exist, since a message leads to refreshLabel()
    // and resized(), which dereference them without a test.
    if (auto* b = getBroadcaster (mc))
    {
        b->addOverlayListener (this);

        // A problem found before any editor was open (while the plug-in was created or a map
        // loaded) is shown at once rather than never.
        if (b->wasMessageSent())
            overlayMessageSent (b->getCurrentOverlayState(), b->getCurrentOverlayMessage());
    }
}

// Teardown runs against the flow of events: first no new messages, then no timer or pending
// update, and finally the components before the look they use.
DeactiveOverlay::~DeactiveOverlay()
{
    if (auto* b = deactiveOverlayHelpers::getBroadcaster (getMainController()))
        b->removeOverlayListener (this);

    stopTimer();
    cancelPendingUpdate();

    for (auto* b : { installSamplesButton.get(), chooseSampleFolderButton.get(), dismissButton.get() })
    {
        // The look is detached before it is deleted below; JUCE asserts in debug builds when a
        // look-and-feel dies while something still uses it.
        b->removeListener (this);
        b->setLookAndFeel (nullptr);
    }

    descriptionLabel->setLookAndFeel (nullptr);

    installSamplesButton.reset();
    chooseSampleFolderButton.reset();
    dismissButton.reset();
    descriptionLabel.reset();
    overlayLookAndFeel.reset();
    parentSnapshot = {};
    backgroundImage = {};
}

//==============================================================================
void DeactiveOverlay::overlayMessageSent (int state, const juce::String& message)
{
    if (state < 0 || state > 255)
        return;

    // Stored before setState(), whose refreshLabel() reads it. The custom states share this one
    // string, so it holds the latest custom text.
    if (deactiveOverlayHelpers::showsCustomMessage (state))
        customMessage = message;

    setState (state, true);
}

void DeactiveOverlay::setState (int state, bool on)
{
    if (state < 0 || state > 255)
        return;

    // Emptiness before and after the change selects the case below: last state cleared, first
    // state set, nothing set at all, or a change while others remain.
    const auto wasEmpty = currentState.isZero();
    currentState.setBit (state, on);
    const auto isEmpty = currentState.isZero();

    if (! wasEmpty && isEmpty)
    {
        refreshLabel();
        // A count of 1 makes the first tick hide the overlay. Until then the blur radius is 1 and
        // the darkening slight.
        fadeCounter = 1;
        startTimer (30);
        resized();
        return;
    }

    if (wasEmpty && ! isEmpty)
    {
        fadeCounter = 10;
        // Must come before resized(), which requests a picture for a visible overlay and skips the
        // request for a hidden one.
        setVisible (true);
        refreshLabel();
        resized();
        return;
    }

    // Clearing a state when none is set hides the overlay at once, without waiting for a tick.
    if (wasEmpty && isEmpty)
        setVisible (false);

    refreshLabel();
    resized();
}

void DeactiveOverlay::refreshLabel()
{
    if (currentState.isZero())
    {
        descriptionLabel->setText ({}, juce::dontSendNotification);
        return;
    }

    // The lowest state number has priority for the text. The buttons follow another priority, the
    // order of the blocks in resized().
    const auto lowest = currentState.findNextSetBit (0);

    const auto text = deactiveOverlayHelpers::showsCustomMessage (lowest)
                          ? customMessage
                          : OverlayMessageBroadcaster::getOverlayTextMessage (lowest);

    descriptionLabel->setText (text, juce::dontSendNotification);
}

//==============================================================================
void DeactiveOverlay::timerCallback()
{
    // The test uses the value before the decrement: 1 fails it and leaves 0, so the overlay hides,
    // while 3 passes, leaves 2 and has the picture redone with radius 2.
    if (fadeCounter-- > 1)
    {
        triggerAsyncUpdate();
        return;
    }

    stopTimer();
    setVisible (false);
    // Dropped so that the next showing photographs the editor as it looks then.
    parentSnapshot = {};
}

void DeactiveOverlay::handleAsyncUpdate()
{
    rebuildBackground();
    repaint();
}

void DeactiveOverlay::rebuildBackground()
{
    auto tookSnapshot = false;

    if (parentSnapshot.isNull())
    {
        auto* parent = getParentComponent();

        if (parent == nullptr || parent->getWidth() <= 0 || parent->getHeight() <= 0)
        {
            backgroundImage = {};
            return;
        }

        // The picture of what the overlay covers, without the overlay.
        setVisible (false);
        // The scale of 1.0 gives the picture the parent's size in logical pixels, which resized()
        // compares with the parent's bounds to tell whether it still fits.
        parentSnapshot = parent->createComponentSnapshot (parent->getLocalBounds(), true, 1.0f);
        setVisible (true);
        tookSnapshot = true;
    }

    backgroundImage = createBackground (parentSnapshot, fadeCounter, tookSnapshot);
}

std::unique_ptr<juce::LookAndFeel> DeactiveOverlay::createOverlayLookAndFeel (MainController* mc)
{
    // The overlay's boxes draw as every dialog of the instance does.
    return AlertWindowLookAndFeel::createForDialog (mc);
}

std::unique_ptr<juce::Label> DeactiveOverlay::createDescriptionLabel (juce::LookAndFeel& overlayLook)
{
    auto label = std::make_unique<juce::Label>();
    label->setLookAndFeel (&overlayLook);
    label->setFont (overlayLook.getAlertWindowMessageFont());
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    label->setEditable (false, false, false);
    label->setJustificationType (juce::Justification::centredTop);
    return label;
}

juce::Image DeactiveOverlay::createBackground (const juce::Image& snapshot, int fadeCounter, bool freshSnapshot)
{
    using simple_css::StackBlur;

    if (! snapshot.isValid())
        return {};

    // A juce::Image shares its pixels when copied by value. Without a real copy, the noise and
    // blurs would spoil the kept snapshot and add up with each rebuild.
    auto image = snapshot.createCopy();

    if (freshSnapshot)
    {
        // With a counter of 10 the amount is 0.1, so each pixel moves by at most 13 levels (0.1 *
        // 128 = 12.8, rounded) before the blurs smooth it.
        addNoise (image, (float) fadeCounter * 0.01f);
        StackBlur::apply (image, 6);
    }

    if (fadeCounter != 0)
        StackBlur::apply (image, fadeCounter);

    // Added after the last blur so that the grain stays visible; 0.03 * 128 = 3.84 gives at most 4
    // levels either way.
    if (freshSnapshot)
        addNoise (image, 0.03f);

    return image;
}

void DeactiveOverlay::addNoise (juce::Image& image, float amount)
{
    if (! image.isValid() || amount == 0.0f)
        return;

    // The loop below writes separate colour bytes, so a single-channel image is converted first.
    // The caller's image is then replaced by the converted one.
    if (image.getFormat() != juce::Image::ARGB && image.getFormat() != juce::Image::RGB)
        image = image.convertedToFormat (juce::Image::ARGB);

    juce::Random r;
    r.setSeedRandomly();

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    const auto colourBytes = juce::jmin (3, data.pixelStride);
    const auto hasAlpha = data.pixelFormat == juce::Image::ARGB;

    for (int y = 0; y < data.height; ++y)
    {
        for (int x = 0; x < data.width; ++x)
        {
            // One offset serves all colour bytes of the pixel, which makes the noise grey instead
            // of coloured.
            const auto offset = juce::roundToInt ((r.nextFloat() * 2.0f - 1.0f) * amount * 128.0f);
            auto* p = data.getPixelPointer (x, y);

            // The first three bytes are blue, green and red in both formats; alpha stays, and
            // a premultiplied colour never passes it.
            const int top = hasAlpha ? (int) p[3] : 255;

            // With an alpha of 100, a red of 95 and an offset of 13, the result is 100 and not
            // 108.
            for (int c = 0; c < colourBytes; ++c)
                p[c] = (juce::uint8) juce::jlimit (0, top, (int) p[c] + offset);
        }
    }
}

//==============================================================================
void DeactiveOverlay::paint (juce::Graphics& g)
{
    g.fillAll();

    if (backgroundImage.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageAt (backgroundImage, 0, 0);

    // A counter of 10 gives an alpha of 0.66, or 168 of 255; a counter of 1 gives 0.066, or 17.
    const auto alpha = juce::jlimit (0.0f, 1.0f, (float) fadeCounter * 0.66f / 10.0f);
    g.fillAll (juce::Colour (0xFF000000).withAlpha ((juce::uint8) juce::roundToInt (alpha * 255.0f)));
}

void DeactiveOverlay::resized()
{
    using namespace deactiveOverlayHelpers;

    // Hidden by default; the block for samples that are not installed shows it again.
    installSamplesButton->setVisible (false);

    // A state taken over in the constructor arrives before there is a parent, so its picture waits
    // for a later resized(). Several requests before the update runs merge into one.
    if (auto* parent = getParentComponent(); parent != nullptr && isVisible())
    {
        // A picture of another size would no longer cover the editor: it is taken again.
        if (parentSnapshot.isValid() && parentSnapshot.getBounds() != parent->getLocalBounds())
            parentSnapshot = {};

        triggerAsyncUpdate();
    }

    // An overlay of 800 x 600 puts the label at y = 225 and a centred button at y = 284, which
    // leaves 59 pixels for text above the button.
    if (! currentState.isZero())
        centre (*descriptionLabel, *this, getWidth() - 20, 150);

    const auto showDismiss = [this] (const juce::String& text)
    {
        chooseSampleFolderButton->setVisible (false);
        dismissButton->setVisible (true);
        centre (*dismissButton, *this, buttonWidth, buttonHeight);

        if (dismissButton->getButtonText() != text)
        {
            dismissButton->setButtonText (text);
            dismissButton->repaint();
        }
    };

    // From here on several blocks may apply, and a later one overrides an earlier one. With
    // information and an error both set, the button ends up reading "Ignore".
    if (currentState[InfoMessage])
        showDismiss ("OK");

    if (currentState[ErrorMessage])
        showDismiss ("Ignore");

    if (currentState[SampleFolderMissing])
    {
        chooseSampleFolderButton->setVisible (true);
        dismissButton->setVisible (true);
        centre (*chooseSampleFolderButton, *this, buttonWidth, buttonHeight);
        centre (*dismissButton, *this, buttonWidth, buttonHeight);
        // Both buttons were centred on the same spot; this moves the dismiss button down, leaving
        // a gap of 8 pixels below the 32 pixel high one.
        dismissButton->setTopLeftPosition (dismissButton->getX(), chooseSampleFolderButton->getY() + 40);

        if (dismissButton->getButtonText() != "Ignore")
        {
            dismissButton->setButtonText ("Ignore");
            dismissButton->repaint();
        }
    }

    if (currentState[SampleArchiveNeeded])
    {
        installSamplesButton->setVisible (true);
        installSamplesButton->setBounds ((getWidth() - buttonWidth) / 2, (getHeight() - 50) / 2, buttonWidth, buttonHeight);
        chooseSampleFolderButton->setVisible (false);
        dismissButton->setVisible (false);
    }

    // Last, so that it wins over the other blocks: a fatal message leaves no button to dismiss it
    // with.
    if (currentState[FatalMessage])
    {
        chooseSampleFolderButton->setVisible (false);
        installSamplesButton->setVisible (false);
        dismissButton->setVisible (false);
    }
}

//==============================================================================
void DeactiveOverlay::buttonClicked (juce::Button* b)
{
    if (b == installSamplesButton.get())
    {
        openSampleInstaller();
        return;
    }

    if (b == chooseSampleFolderButton.get())
    {
        if (currentState[SampleArchiveNeeded])
        {
            juce::Component::SafePointer<DeactiveOverlay> safeThis (this);

            PresetHandler::showYesNoWindowAsync ("Have you installed the samples yet",
                                                 "Use this only if you have previously installed and extracted all samples from the .kr1 file.\n"
                                                 "If you don't have installed them yet, press cancel to open the sample install dialogue instead",
                                                 PresetHandler::Question, [safeThis] (bool installed)
            {
                if (safeThis == nullptr)
                    return;

                if (installed)
                    safeThis->chooseSampleFolder();
                else
                    safeThis->openSampleInstaller();
            });

            return;
        }

        chooseSampleFolder();
        return;
    }

    if (b == dismissButton.get())
    {
        auto* broadcaster = deactiveOverlayHelpers::getBroadcaster (getMainController());

        const auto dismiss = [this, broadcaster] (int state)
        {
            // The broadcaster keeps its own record of the message, which the constructor of a new
            // overlay reads, so it is cleared along with the bit here.
            if (broadcaster != nullptr)
                broadcaster->clearSentMessage (state);

            setState (state, false);
        };

        // An error does not end the click: information or missing samples are handled by the same
        // click. Information does end it, so missing samples set beside it wait for another click.
        if (currentState[ErrorMessage])
            dismiss (ErrorMessage);

        if (currentState[InfoMessage])
        {
            dismiss (InfoMessage);
            return;
        }

        if (currentState[SampleFolderMissing])
        {
            // The user goes on without the missing samples.
            if (auto* handler = deactiveOverlayHelpers::getFrontendHandler (getMainController()))
                handler->setSamplesFound (true);

            dismiss (SampleFolderMissing);
        }
    }
}

void DeactiveOverlay::openSampleInstaller()
{
    // The safe pointer becomes null when the installer is deleted, so a set pointer means one is
    // still open and no second is made.
    if (sampleInstaller != nullptr)
    {
        sampleInstaller->toFront (true);
        return;
    }

    auto* editor = findParentComponentOfClass<FrontendProcessorEditor>();

    if (editor == nullptr)
        return;

    // The editor owns the installer once it is shown; the boxes it raises lie above it.
    auto* importer = new SampleDataImporter (editor);
    importer->showOnModalBaseWindow (editor);
    sampleInstaller = importer;
}

void DeactiveOverlay::chooseSampleFolder()
{
    // The chooser answers later, when the overlay may be gone with its editor; the callback
    // therefore holds a safe pointer instead of this. An empty file changes nothing.
    juce::Component::SafePointer<DeactiveOverlay> safeThis (this);

    SampleDataImporter::getChoosers().chooseFolder ("Select Sample Location", FrontendHandler::getSampleFolder(),
                                                    [safeThis] (const juce::File& chosen)
    {
        if (safeThis != nullptr && chosen != juce::File())
            safeThis->applyChosenSampleFolder (chosen);
    });
}

void DeactiveOverlay::applyChosenSampleFolder (const juce::File& chosen)
{
    FrontendHandler::setSampleFolder (chosen);
    // Read back instead of using the chosen file, so the test below applies to the folder the
    // handler really reports.
    const auto folder = FrontendHandler::getSampleFolder();

    if (! folder.isDirectory())
    {
        setState (SampleFolderMissing, true);
        return;
    }

    auto* handler = deactiveOverlayHelpers::getFrontendHandler (getMainController());

    if (handler == nullptr)
        return;

    // The references are checked against the new folder before the result is read.
    handler->checkAllSampleReferences();
    const auto found = handler->areSamplesFound();

    if (found)
        PresetHandler::showMessageWindow ("Sample Folder changed",
                                          "The sample folder was relocated, but you might need to open a new instance of this plugin before it can be used.");

    // Both states follow the same result. If samples are still missing, both are set and resized()
    // shows the install button alone. If they were found and just the folder state was set, the
    // first call starts the timer and the second, finding nothing set, hides the overlay at once.
    setState (SampleFolderMissing, ! found);
    setState (SampleArchiveNeeded, ! found);
}

} // namespace kobu
