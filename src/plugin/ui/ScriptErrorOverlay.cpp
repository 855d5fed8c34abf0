/*
 * Follows the compiles of the interface script and covers the editor with the error while the last
 * one has failed. A compile notification, or the constructor, leads to followInterfaceScript(),
 * which reads the script's state and calls showError() or hideError(). showError() splits the text
 * into its parts and calls resized(), which lays out the children, writes the label and requests a
 * background picture. That picture is taken later in handleAsyncUpdate(), because the overlay has
 * to be hidden for a moment while its parent is drawn. The flag "showing" ties these steps
 * together: without it no picture is requested or taken.
 */
#include "plugin/ui/ScriptErrorOverlay.h"

#include "frontend/controller/MainController.h"
#include "plugin/ui/DeactiveOverlay.h"
#include "scripting/processors/JavascriptMidiProcessor.h"

namespace kobu
{

namespace scriptErrorOverlayHelpers
{
    // In the tall layout the label starts 90 above the middle and ends 5 below it, and the button
    // starts 10 below, which leaves a gap of 5. A taller label needs a lower button.
    constexpr int buttonWidth = 200;
    constexpr int buttonHeight = 32;
    constexpr int labelHeight = 95;

    /** Below this height (an interface whose script never set its size is 50 high) the text
        takes two lines at the left and the button sits at the right.
    */
    constexpr int compactHeight = 200;
    constexpr int compactButtonWidth = 72;
    constexpr int compactButtonHeight = 24;

    /** The fade of the missing-samples overlay while it is shown. */
    constexpr int shownFade = 10;

    // Must end in exactly one punctuation mark: the compact text drops the last character and puts
    // a colon there.
    const char* const title = "The interface script could not be compiled.";
}

//==============================================================================
ScriptErrorOverlay::ScriptError ScriptErrorOverlay::ScriptError::fromText (const juce::String& errorText)
{
    ScriptError e;
    const auto text = errorText.trim();
    const auto place = text.indexOf ("Line ");

    if (place >= 0)
    {
        const auto afterLine = text.substring (place + 5);
        const auto afterComma = afterLine.fromFirstOccurrenceOf (",", false, false).trimStart();
        const auto line = afterLine.getIntValue();

        // getIntValue() gives 0 when no digits follow, so a message that merely contains "Line "
        // falls through and is kept whole.
        if (line > 0 && afterComma.startsWith ("column "))
        {
            const auto afterColumn = afterComma.substring (7);

            e.line = line;
            e.column = afterColumn.getIntValue();
            // Cuts at the first colon after the column number only, so colons inside the message
            // survive.
            e.message = afterColumn.fromFirstOccurrenceOf (":", false, false).trim();
            // "Interface.js: " becomes "Interface.js"; the result is empty when the text starts
            // with "Line ".
            e.file = text.substring (0, place).trim().trimCharactersAtEnd (":-").trim();
            return e;
        }
    }

    e.message = text;
    return e;
}

juce::String ScriptErrorOverlay::ScriptError::getLocationText() const
{
    // A line of 0 means that the error has no known place.
    if (line <= 0)
        return file;

    return (file.isNotEmpty() ? file : juce::String ("onInit")) + ", line " + juce::String (line)
           + ", column " + juce::String (column);
}

//==============================================================================
ScriptErrorOverlay::ScriptErrorOverlay (MainController* mc)
    : ControlledObject (mc)
{
    // Made first, since the label and the button both use it; the destructor lets go in the
    // opposite order.
    overlayLookAndFeel = DeactiveOverlay::createOverlayLookAndFeel (mc);

    descriptionLabel = DeactiveOverlay::createDescriptionLabel (*overlayLookAndFeel);
    addAndMakeVisible (*descriptionLabel);

    hideButton = std::make_unique<juce::TextButton> ("Hide");
    addAndMakeVisible (*hideButton);
    hideButton->setLookAndFeel (overlayLookAndFeel.get());
    hideButton->onClick = [this] { hideError(); };

    // Has to come before followInterfaceScript(), which may show the overlay again.
    setVisible (false);

    if (mc != nullptr)
        mc->addScriptCompileListener (this);

    // A compile that failed before the editor opened.
    followInterfaceScript();
}

ScriptErrorOverlay::~ScriptErrorOverlay()
{
    // Unregistered before anything is torn down, so that no compile reaches an overlay without its
    // children.
    if (auto* mc = getMainController())
        mc->removeScriptCompileListener (this);

    cancelPendingUpdate();
    // The children must drop the look-and-feel before it is deleted.
    hideButton->setLookAndFeel (nullptr);
    descriptionLabel->setLookAndFeel (nullptr);
    hideButton.reset();
    descriptionLabel.reset();
    overlayLookAndFeel.reset();
}

//==============================================================================
void ScriptErrorOverlay::showError (const juce::String& errorText, const juce::String& scriptFile)
{
    using namespace scriptErrorOverlayHelpers;

    error = ScriptError::fromText (errorText);

    if (error.file.isEmpty() && error.line > 0)
        error.file = scriptFile;
    showing = true;

    // The picture is taken anew for every error: the interface under it may have changed.
    backgroundImage = {};
    // Both the flag and the visibility must be set before resized(), which otherwise requests no
    // picture. resized() is called directly because the bounds need not have changed, yet the text
    // has.
    setVisible (true);
    resized();
}

juce::String ScriptErrorOverlay::getDescription (bool compact) const
{
    using namespace scriptErrorOverlayHelpers;

    juce::String text (title);
    const auto location = error.getLocationText();

    if (compact)
    {
        // Two lines: the title with the place, then the message.
        if (location.isNotEmpty())
            text = text.dropLastCharacters (1) + ": " + location;

        return error.message.isNotEmpty() ? text + "\n" + error.message : text;
    }

    if (location.isNotEmpty() || error.message.isNotEmpty())
        text << "\n\n" << location << (location.isNotEmpty() ? "\n" : "") << error.message;

    return text;
}

// Leaves the stored error alone, so getError() still returns the last one after hiding.
void ScriptErrorOverlay::hideError()
{
    showing = false;
    cancelPendingUpdate();
    setVisible (false);
    backgroundImage = {};
}

void ScriptErrorOverlay::scriptWasCompiled (Processor* scriptProcessor)
{
    auto* script = JavascriptMidiProcessor::findFirstInModuleTree (getMainController());

    // The cast brings both pointers to the same base type for the comparison. Compiles of other
    // scripts are ignored.
    if (script != nullptr && dynamic_cast<Processor*> (script) == scriptProcessor)
        followInterfaceScript();
}

void ScriptErrorOverlay::followInterfaceScript()
{
    auto* script = JavascriptMidiProcessor::findFirstInModuleTree (getMainController());

    // Nothing to tell before the first compile.
    if (script == nullptr || script->getNumCompilations() == 0)
        return;

    if (script->isCompiledOK())
        hideError();
    else
        showError (script->getLastResult().getErrorMessage(), script->getExternalFileReference());
}

//==============================================================================
void ScriptErrorOverlay::handleAsyncUpdate()
{
    auto* parent = getParentComponent();

    // The update runs later from the message loop, when the overlay may have been hidden or its
    // parent may be gone or still have no size. Several requests before that are merged into one.
    if (! showing || parent == nullptr || parent->getWidth() <= 0 || parent->getHeight() <= 0)
        return;

    // The picture of what the overlay covers, without the overlay, processed as the
    // missing-samples overlay processes its own.
    setVisible (false);
    const auto snapshot = parent->createComponentSnapshot (parent->getLocalBounds(), true, 1.0f);
    // setVisible() does not call resized(), so this brief switch requests no further picture.
    setVisible (true);

    backgroundImage = DeactiveOverlay::createBackground (snapshot, scriptErrorOverlayHelpers::shownFade, true);
    repaint();
}

// The black base keeps the editor covered until the picture arrives. The last layer has an alpha
// of 168 (0.66 * 255, rounded).
void ScriptErrorOverlay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);

    if (backgroundImage.isValid())
        g.drawImageAt (backgroundImage, 0, 0);

    // As dark as the missing-samples overlay while it is shown.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) juce::roundToInt (0.66f * 255.0f)));
}

void ScriptErrorOverlay::resized()
{
    using namespace scriptErrorOverlayHelpers;

    const auto w = getWidth();
    const auto h = getHeight();
    const auto compact = h < compactHeight;
    const auto font = overlayLookAndFeel->getAlertWindowMessageFont();

    if (compact)
    {
        // At a width of 600 the button spans 520 to 592 and the label 4 to 516.
        const auto right = w - compactButtonWidth - 8;
        hideButton->setBounds (right, (h - compactButtonHeight) / 2, compactButtonWidth, compactButtonHeight);
        // Shrinks the font so that two lines fit: a height of 50 gives 44 / 2.4, about 18.3,
        // unless the normal font is smaller already. It never goes below 8.
        descriptionLabel->setFont (font.withHeight (juce::jlimit (8.0f, font.getHeight(), (float) (h - 6) / 2.4f)));
        descriptionLabel->setJustificationType (juce::Justification::centredLeft);
        descriptionLabel->setBounds (4, 0, juce::jmax (0, right - 8), h);
    }
    else
    {
        descriptionLabel->setFont (font);
        descriptionLabel->setJustificationType (juce::Justification::centredTop);
        descriptionLabel->setBounds (10, h / 2 - 90, juce::jmax (0, w - 20), labelHeight);
        hideButton->setBounds ((w - buttonWidth) / 2, h / 2 + 10, buttonWidth, buttonHeight);
    }

    // Set here because the wording depends on the layout, so crossing the compact height also
    // changes the text.
    descriptionLabel->setText (getDescription (compact), juce::dontSendNotification);

    // A picture of another size would no longer cover the editor: it is taken again.
    if (showing && isVisible() && getParentComponent() != nullptr)
        triggerAsyncUpdate();
}

} // namespace kobu
