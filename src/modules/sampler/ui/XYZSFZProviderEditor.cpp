/*
 * Stacks an item display above a strip that accepts SFZ files. A drop and a picked file both end
 * in DropTarget::loadFile(), which finds the enclosing editor and calls its loadSfzFile(); that
 * puts the provider's wildcard before the path and hands the string to the displayed buffer. File
 * picking is asynchronous, so the callbacks hold the target weakly and check it before use.
 */
#include "modules/sampler/ui/XYZSFZProviderEditor.h"

#include "identifiers/StaticTypefaces.h"
namespace kobu
{

XYZSFZProvider::Editor::DropTarget::DropTarget() = default;

XYZSFZProvider::Editor::DropTarget::~DropTarget()
{
    chooser = nullptr;
    // From here on the weak references held by pending callbacks read null, so none of them
    // reaches a target that is half destroyed.
    masterReference.clear();
}

float XYZSFZProvider::Editor::DropTarget::getTextAlpha() const
{
    return (hover ? 0.8f : 0.6f) + (isMouseOver (false) ? 0.1f : 0.0f);
}

void XYZSFZProvider::Editor::DropTarget::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float corner = juce::jmin (w, h) * 0.5f;

    g.setColour (juce::Colour (0xff262626));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);

    g.setColour (juce::Colour (0xff060609));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), corner, 1.0f);

    const float alpha = getTextAlpha();
    const auto a = alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255 : juce::roundToInt (alpha * 255.0f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) a));
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

void XYZSFZProvider::Editor::DropTarget::mouseDown (const juce::MouseEvent&)
{
    juce::WeakReference<DropTarget> safeThis (this);

    const auto onPicked = [safeThis] (const juce::File& picked)
    {
        // A cancelled chooser gives a default File, which is skipped here so that the buffer keeps
        // its set.
        if (auto* target = safeThis.get(); target != nullptr && picked != juce::File())
            target->loadFile (picked);
    };

    if (browser != nullptr)
        browser (onPicked);
    else
        launchFileChooser (onPicked);
}

void XYZSFZProvider::Editor::DropTarget::launchFileChooser (std::function<void (const juce::File&)> onPicked)
{
    // Kept in a member because launchAsync() returns at once and the chooser must live until its
    // callback has run. A further click replaces the one before.
    chooser = std::make_unique<juce::FileChooser> ("Load SFZ file", juce::File(), "*.sfz");

    juce::WeakReference<DropTarget> safeThis (this);

    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safeThis, onPicked] (const juce::FileChooser& fc)
    {
        onPicked (fc.getResult());

        // The chooser is done: it goes once this callback has returned.
        juce::MessageManager::callAsync ([safeThis]
        {
            if (auto* t = safeThis.get())
                t->chooser = nullptr;
        });
    });
}

bool XYZSFZProvider::Editor::DropTarget::isInterestedInFileDrag (const juce::StringArray& files)
{
    // The comparison ignores case, so "Kit.SFZ" is accepted, while two files dragged together are
    // refused.
    return files.size() == 1 && juce::File (files[0]).hasFileExtension ("sfz");
}

void XYZSFZProvider::Editor::DropTarget::fileDragEnter (const juce::StringArray&, int, int)
{
    hover = true;
    repaint();
}

void XYZSFZProvider::Editor::DropTarget::fileDragExit (const juce::StringArray&)
{
    hover = false;
    repaint();
}

void XYZSFZProvider::Editor::DropTarget::filesDropped (const juce::StringArray& files, int, int)
{
    hover = false;
    repaint();

    if (! files.isEmpty())
        loadFile (juce::File (files[0]));
}

void XYZSFZProvider::Editor::DropTarget::loadFile (const juce::File& file)
{
    // The editor is looked up through the parents at each load, so the target stores no pointer to
    // it; outside an editor nothing is loaded.
    if (auto* editor = findParentComponentOfClass<XYZSFZProvider::Editor>())
        editor->loadSfzFile (file);
}

//==============================================================================
XYZSFZProvider::Editor::Editor (XYZSFZProvider& p)
    : provider (&p)
{
    addAndMakeVisible (display);
    addAndMakeVisible (dropTarget);
}

XYZSFZProvider::Editor::~Editor() = default;

void XYZSFZProvider::Editor::setComplexDataUIBase (ComplexDataUIBase* newData)
{
    display.setComplexDataUIBase (newData);
}

void XYZSFZProvider::Editor::loadSfzFile (const juce::File& file)
{
    auto* p = provider.get();
    auto* buffer = display.getComplexData();

    if (p == nullptr || buffer == nullptr)
        return;

    buffer->fromBase64String (p->getWildcard() + file.getFullPathName());
}

void XYZSFZProvider::Editor::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    // With a height of 100 the strip takes 28 at y = 72, a gap of 10 leaves 62, and the display
    // gets y = 10 and height 52. With a height of 30 only 2 pixels remain above the strip, the gap
    // uses them up and the display height is 0, never negative.
    const int dropHeight = juce::jmin (28, h);
    dropTarget.setBounds (0, h - dropHeight, w, dropHeight);

    int rest = h - dropHeight;
    rest -= juce::jmin (10, rest);
    const int top = juce::jmin (10, rest);
    display.setBounds (0, top, w, rest - top);
}

} // namespace kobu
