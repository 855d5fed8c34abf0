/*
 * Shows and edits a colour property as hex text beside a swatch. Label edits and selector changes
 * both end in setValue(), which writes the number to the row's bound value and leaves the display
 * alone. The display changes in refresh(), which reads the value back and updates text and swatch
 * without notification, so showing a colour never writes it again. Values are stored as unsigned
 * 32-bit ARGB widened to 64 bits, and readColour() also accepts decimal text.
 */
#include "nodegraph/ui/ColourSelectorPropertyComponent.h"

#include "identifiers/StaticTypefaces.h"
#include "ui/widgets/ZoomableViewport.h"

namespace vantra
{

ColourSelectorPropertyComponent::ColourComp::Popup::Popup()
    : selector (juce::ColourSelector::showAlphaChannel | juce::ColourSelector::showSliders
                | juce::ColourSelector::showColourspace, 4, 7)
{
    setLookAndFeel (&laf);
    selector.setColour (juce::ColourSelector::backgroundColourId, juce::Colours::transparentBlack);
    selector.setColour (juce::ColourSelector::labelTextColourId, juce::Colours::white);

    // A std::function captured by reference lets the lambda call itself; that holds because it is
    // used only within this constructor. The recursion is needed to reach the sliders, which the
    // selector creates as its own children.
    std::function<void (juce::Component&)> setSliderColours = [&setSliderColours] (juce::Component& c)
    {
        c.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xccffffff));
        c.setColour (juce::Slider::backgroundColourId, juce::Colour (0x4c000000));
        c.setColour (juce::Slider::thumbColourId, juce::Colour (0xccffffff));
        c.setColour (juce::Slider::trackColourId, juce::Colour (0x80ffffff));

        for (auto* child : c.getChildren())
            setSliderColours (*child);
    };

    setSliderColours (selector);
    addAndMakeVisible (selector);
    setSize (300, 300);
}

ColourSelectorPropertyComponent::ColourComp::Popup::~Popup()
{
    // The look-and-feel is a member and is destroyed before the Component base, so the popup has
    // to let go of it first.
    setLookAndFeel (nullptr);
}

void ColourSelectorPropertyComponent::ColourComp::Popup::resized()
{
    selector.setBounds (getLocalBounds().reduced (10));
}

ColourSelectorPropertyComponent::ColourComp::ColourComp()
{
    // A single click starts editing, a double click has no role of its own, and losing focus keeps
    // the typed text instead of discarding it.
    label.setEditable (true, false, false);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    label.setColour (juce::Label::outlineWhenEditingColourId, juce::Colour (0xff90ffb1));
    label.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    label.addListener (this);
    addAndMakeVisible (label);
}

void ColourSelectorPropertyComponent::ColourComp::resized()
{
    label.setBounds (0, 0, 80, getHeight());
}

void ColourSelectorPropertyComponent::ColourComp::paint (juce::Graphics& g)
{
    // The 80 matches the label's width in resized(), so the two must change together. A row
    // narrower than that gets a swatch of zero width.
    const auto left = juce::jmin (getWidth(), 80);
    const juce::Rectangle<int> swatch (left, 0, getWidth() - left, getHeight());

    // The checkerboard lies under the colour so that its transparency can be seen.
    g.fillCheckerBoard (swatch.toFloat(), 10.0f, 10.0f, juce::Colour (0xff888888), juce::Colour (0xff444444));
    g.setColour (colour);
    g.fillRect (swatch);
    g.setColour (juce::Colour (0x80ffffff));
    g.drawRect (swatch, 1);
}

juce::int64 ColourSelectorPropertyComponent::ColourComp::parseText (const juce::String& text)
{
    // Going through uint32 prevents sign extension: "#FF102030" gives 4279246896, where widening
    // the signed result directly would give -15720400. Text without hex digits gives 0.
    return (juce::int64) (juce::uint32) text.removeCharacters ("#").getHexValue32();
}

void ColourSelectorPropertyComponent::ColourComp::setValue (juce::uint32 argb)
{
    // The row is found through the parent chain, so a component outside a row writes nothing.
    if (auto* row = findParentComponentOfClass<ColourSelectorPropertyComponent>())
        row->value = (juce::int64) argb;
}

void ColourSelectorPropertyComponent::ColourComp::labelTextChanged (juce::Label* l)
{
    setValue ((juce::uint32) parseText (l->getText()));
}

void ColourSelectorPropertyComponent::ColourComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (auto* selector = dynamic_cast<juce::ColourSelector*> (source))
        setValue (selector->getCurrentColour().getARGB());
}

void ColourSelectorPropertyComponent::ColourComp::mouseDown (const juce::MouseEvent&)
{
    auto popup = std::make_unique<Popup>();
    // The colour is set before the listener is added and without notification, so merely opening
    // the popup writes nothing to the property.
    popup->selector.setCurrentColour (colour, juce::dontSendNotification);
    popup->selector.addChangeListener (this);

    juce::Component* parent = findParentComponentOfClass<kobu::ZoomableViewport>();

    if (parent == nullptr)
        parent = findParentComponentOfClass<juce::PropertyPanel>();

    // The call-out box expects the area in the parent's coordinates, or in screen coordinates when
    // there is no parent and it opens on the desktop.
    const auto area = parent != nullptr ? parent->getLocalArea (this, getLocalBounds()) : getScreenBounds();
    juce::CallOutBox::launchAsynchronously (std::move (popup), area, parent);
}

//==============================================================================
ColourSelectorPropertyComponent::ColourSelectorPropertyComponent (juce::ValueTree data, const juce::Identifier& property,
                                                                  juce::UndoManager* um)
    : juce::PropertyComponent (property.toString(), 25)
{
    // Binding has to come before refresh(), which reads this value. Writes to it reach the tree
    // through the undo manager.
    value.referTo (data.getPropertyAsValue (property, um, false));
    // PropertyComponent lays out its first child as the row's content, so no resized() is needed
    // here.
    addAndMakeVisible (comp);
    refresh();
}

juce::uint32 ColourSelectorPropertyComponent::readColour (const juce::var& v)
{
    if (v.isString())
        return (juce::uint32) v.toString().getLargeIntValue();

    // A negative integer keeps its bit pattern: -1 becomes 0xFFFFFFFF. A missing property or a
    // double falls through to 0, transparent black.
    if (v.isInt() || v.isInt64())
        return (juce::uint32) (juce::int64) v;

    return 0;
}

juce::String ColourSelectorPropertyComponent::toText (juce::Colour c)
{
    // The hex conversion drops leading zeros, so padding restores the alpha digits: 0x00FF8000
    // gives "ff8000", then "#00FF8000".
    return "#" + juce::String::toHexString ((juce::int64) c.getARGB()).paddedLeft ('0', 8).toUpperCase();
}

void ColourSelectorPropertyComponent::refresh()
{
    comp.colour = juce::Colour (readColour (value.getValue()));

    comp.label.setColour (juce::Label::textColourId, juce::Colours::white);
    comp.label.setColour (juce::Label::textWhenEditingColourId, juce::Colours::white);
    comp.label.setColour (juce::TextEditor::highlightColourId, juce::Colours::white.contrasting (0.5f));
    comp.label.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    comp.label.setText (toText (comp.colour), juce::dontSendNotification);

    comp.repaint();
    repaint();
}

} // namespace vantra
