#pragma once

#include "multipage/factory/ui/LabelledComponent.h"

#include <juce_gui_extra/juce_gui_extra.h>

namespace kobu::multipage::factory
{

/** A labelled colour selector (with alpha and an editable swatch) whose value is the colour as
    a number: the unsigned 32-bit ARGB value (opaque red is 4294901760).
*/
class ColourChooser : public LabelledComponent,
                      private juce::ChangeListener
{
public:
    static juce::Identifier getStaticId()               { return "ColourChooser"; }

    ColourChooser (Dialog& rootDialog, int width, const juce::var& infoObject);
    ~ColourChooser() override;

    void postInit() override;
    juce::Result checkGlobalState (juce::var) override  { return juce::Result::ok(); }

    /** Nothing changes after construction (a colour selector shows no tooltip). */
    juce::Result loadFromInfo (const juce::var&) override { return juce::Result::ok(); }

    juce::NamedValueSet getDefaultProperties() const override { return { { "ID", "colourId" } }; }
    void resized() override;

    juce::ColourSelector& getSelector()                 { return getComponent<juce::ColourSelector>(); }

    /** The stored form of a colour: its ARGB value as a non-negative 64-bit number. */
    static juce::var toStateValue (juce::Colour c);

    /** The ARGB value of a stored number (0 for anything that is none). */
    static juce::uint32 toARGB (const juce::var& storedValue);

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::LookAndFeel_V4 laf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColourChooser)
};

} // namespace kobu::multipage::factory
