/*
 * Pushes values from a sheet into JUCE widgets that draw themselves, through their colour ids,
 * borders, fonts and row or header heights. applyToComponent tests for each kind of widget in turn
 * and ignores other components; setColourFromProperty carries single colours across. The root is
 * needed just for the sheets of sub-elements, the selection and the scrollbar, and may be null.
 */
#include "ui/css/StyleSheet.h"

#include "ui/css/CSSRootComponent.h"
#include "ui/css/FlexboxComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

/*  A style sheet applied to the built-in widgets that keep their own look: text editors, table
    headers and list boxes.
*/

namespace kobu::simple_css
{

//==============================================================================
void StyleSheet::setColourFromProperty (juce::Component& c, Ptr sheet, int stateFlag, int colourId,
                                        const juce::String& propertyName)
{
    if (sheet == nullptr)
        return;

    // The colour in force now serves as the default, so a missing property leaves the widget's
    // colour as it was. Passing false keeps a parent's colour from being picked up.
    const auto current = c.findColour (colourId, false);
    const auto info = sheet->getColourOrGradient ({}, { propertyName, PseudoState (stateFlag) }, current);
    // A colour id holds one flat colour, so just that part of the result is used, and the empty
    // area above is enough.
    c.setColour (colourId, info.colour);
}

void StyleSheet::applyToComponent (CSSRootComponent* root, juce::Component* c, int stateFlag)
{
    if (c == nullptr)
        return;

    const Ptr self (this);
    const PseudoState state (stateFlag);

    if (auto* e = dynamic_cast<juce::TextEditor*> (c))
    {
        const auto w = (float) e->getWidth(), h = (float) e->getHeight();

        setColourFromProperty (*e, self, stateFlag, juce::CaretComponent::caretColourId, "caret-color");

        // Margin and padding are taken off one after the other. What is left is turned into a
        // border from the distances to the edges: with w = 100, a margin of 4 and a padding of 6,
        // the area runs from 10 to 90 and both side borders are 10.
        auto a = getArea ({ 0.0f, 0.0f, w, h }, { "margin", state });
        a = getArea (a, { "padding", state });

        e->setBorder (juce::BorderSize<int> (juce::roundToInt (a.getY()), juce::roundToInt (a.getX()),
                                             juce::roundToInt (h - a.getBottom()), juce::roundToInt (w - a.getRight())));
        e->setJustification (getJustification (state, juce::Justification::left));

        // The font is looked up for state 0, whatever stateFlag is, while margins, justification
        // and colours follow the state.
        const auto font = getFont (PseudoState (0), { 0.0f, 0.0f, w, h });
        // The editor's own indents would add to the border computed above.
        e->setIndents (0, 0);
        e->applyFontToAllText (font);
        e->setColour (juce::PopupMenu::backgroundColourId, juce::Colour());

        setColourFromProperty (*e, self, stateFlag, juce::TextEditor::textColourId, "color");
        // The colour id affects text inserted later; text already in the editor has to be
        // recoloured. The line before must have run, since the colour is read back from the
        // editor.
        e->applyColourToAllText (e->findColour (juce::TextEditor::textColourId, false));

        if (root != nullptr)
            if (auto s = root->css.getForComponentAndSelector (e, Selector (SelectorType::Class, "::selection")))
            {
                setColourFromProperty (*e, s, 0, juce::TextEditor::highlightedTextColourId, "color");
                // getColourOrGradient completes this name to "background-color".
                setColourFromProperty (*e, s, 0, juce::TextEditor::highlightColourId, "background");
            }
    }

    if (auto* t = dynamic_cast<juce::TableHeaderComponent*> (c))
    {
        if (auto* table = t->findParentComponentOfClass<juce::TableListBox>())
        {
            const auto m = getPreferredTextBounds ("M", PseudoState (0));
            const auto item = FlexboxComponent::Positioner::createFlexItem (self, t, {});
            // The header is at least as high as an "M" in the sheet's font, even if the flex item
            // asks for less.
            table->setHeaderHeight ((int) juce::jmax (item.height, m.second));
        }
    }

    if (auto* l = dynamic_cast<juce::ListBox*> (c))
    {
        const auto m = getPreferredTextBounds ("M", PseudoState (0));
        // The cast drops the fraction, so a measured 0.6 would become 0; the lower bound keeps the
        // row at one pixel.
        l->setRowHeight (juce::jmax (1, (int) m.second));

        if (root != nullptr)
            if (auto s = root->css.getForComponentAndSelector (l, Selector (ElementType::Scrollbar)))
                if (auto* viewport = l->getViewport())
                    viewport->setScrollBarThickness (
                        (int) s->getPixelValue ({}, { "width", PseudoState (0) }, (float) viewport->getScrollBarThickness()));
    }
}

} // namespace kobu::simple_css
