#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace vantra
{

/** The property row of a node's "NodeColour": the colour as "#AARRGGBB" text that can be
    edited with a single click, and a swatch that opens a colour selector in a call-out box.

    The row writes through a value bound to the property with the undo manager; it shows a
    changed property after refresh(), which the property panel calls.
*/
class ColourSelectorPropertyComponent : public juce::PropertyComponent
{
public:
    /** The row's content: the hex text and the swatch. */
    class ColourComp : public juce::Component,
                       public juce::Label::Listener,
                       public juce::ChangeListener
    {
    public:
        /** The selector shown in the call-out box. */
        struct Popup : public juce::Component
        {
            Popup();
            ~Popup() override;
            void resized() override;

            juce::ColourSelector selector;
            juce::LookAndFeel_V4 laf;
        };

        ColourComp();

        void mouseDown (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void resized() override;
        void labelTextChanged (juce::Label* l) override;
        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

        /** The ARGB value of a "#"-prefixed hex text (characters that are no hex digits are
            skipped; six digits give an alpha of 0).
        */
        static juce::int64 parseText (const juce::String& text);

        juce::Label label;
        juce::Colour colour { 0x00000000 };

    private:
        void setValue (juce::uint32 argb);
    };

    ColourSelectorPropertyComponent (juce::ValueTree data, const juce::Identifier& property, juce::UndoManager* um);

    void refresh() override;

    /** The colour of a stored value: a text as a decimal number, an integer as it is, the
        low 32 bits either way; anything else 0.
    */
    static juce::uint32 readColour (const juce::var& value);

    /** "#" and the eight upper-case hex digits, alpha first. */
    static juce::String toText (juce::Colour c);

    juce::Value value;
    ColourComp comp;
};

} // namespace vantra
