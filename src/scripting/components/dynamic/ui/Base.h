#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "scripting/components/StyleSheetValueFromVar.h"
#include "scripting/components/dynamic/Data.h"
#include "ui/css/StyleSheet.h"

namespace kobu
{

/** Stores the CSS text as the component's inline style and drops the style sheet that its CSS
    root cached for it.
*/
void setComponentInlineStyle (juce::Component* c, const juce::String& css);

} // namespace kobu

namespace kobu::dyncomp
{

//==============================================================================
/**
    The base of every widget of a dynamic container.

    A widget follows its node of the model: it takes its bounds, visibility, enablement, CSS
    classes, inline style and colours from the node's properties, makes and removes the widgets
    of the node's children through the model's WidgetCreator, shows the value that the values tree
    holds under the node's "id" (updateValue()) and obeys the refresh requests sent for its
    node. Position, children and value arrive from the message loop after construction.

    A wrapper widget (isWrapper()) hosts one inner component, its first child: that component is
    the one that is styled, coloured and repainted, and that holds the child widgets.

    Message thread only.
*/
class Base : public juce::Component,
             public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<Base>;

    //==============================================================================
    /** Makes the widget of a node. The model holds one (Data::factory), installed by the Root
        of the first widget tree built for it; every widget makes the widgets of its node's
        children through it, and a model without one gets no child widgets.
    */
    class WidgetCreator : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<WidgetCreator>;

        ~WidgetCreator() override = default;

        /** The new widget of the node, or null when the node names no widget type. */
        virtual Base* create (Data::Ptr data, const juce::ValueTree& node) const = 0;

        /** The creator that the model holds, or null. */
        static const WidgetCreator* of (const Data& data);
    };

    Base (Data::Ptr data, const juce::ValueTree& node);
    ~Base() override;

    //==============================================================================
    /** Shows the value. */
    virtual void updateValue (const juce::var& newValue) = 0;

    /** Makes or removes the widget of a child node. */
    virtual void onChildChange (const juce::ValueTree& child, bool wasAdded);

    /** Asks the nearest parent widget for the bounds of the node. */
    virtual void updatePosition (const juce::Identifier&, const juce::var&);

    virtual void addOrRemoveChild (Base::Ptr child, bool shouldAdd);
    virtual void setChildBounds (Base::Ptr child, juce::Rectangle<int> bounds);
    virtual void setChildVisibility (Base::Ptr child, bool shouldBeVisible);

    /** True when the widget's real component is its first child. */
    virtual bool isWrapper() const = 0;

    /** Obeys a refresh request for the node (and with recursive, for the child widgets). */
    virtual void refresh (Data::RefreshType type, bool recursive);

    /** Writes the four colour properties into the styled component's colour ids. */
    virtual void updateColourIds();

    //==============================================================================
    /** The value of the node's id in the values tree, else the node's "defaultValue". */
    juce::var getCurrentValue() const;

    /** Writes a value of the user into the values tree (undoable with "useUndoManager"). */
    void commitValue (const juce::var& newValue);

    /** The component that is styled: the inner one of a wrapper, else the widget. */
    juce::Component* getStyledComponent();

    const juce::ValueTree& getNode() const noexcept                 { return dataTree; }
    Data::Ptr getData() const noexcept                              { return data; }
    const juce::ReferenceCountedArray<Base>& getChildWidgets() const { return children; }

    static void onRefreshMessage (Base& b, const juce::ValueTree& node, Data::RefreshType type, bool recursive);

    /** The colour ids that the four colour properties set. */
    enum ColourIds
    {
        bgColourId = (int) 0xff123535,
        itemColourId = (int) 0xff123533,
        itemColour2Id = (int) 0xff123534,
        textColourId = (int) 0xff123536
    };

protected:
    /** Gives the inner component its CSS id and applies "class" and "elementStyle" to it. */
    void initStyledComponent();

    void onStylePropertyChange (const juce::Identifier& id, const juce::var& value);
    void updateStyleVariables();
    void updateColourId (const juce::Identifier& id, int colourId);

    Data::Ptr data;
    juce::ValueTree dataTree;
    juce::ValueTree valueTree;
    simple_css::StyleSheet::Ptr css;

    valuetree::PropertyListener basicPropertyListener;
    valuetree::PropertyListener positionListener;
    valuetree::PropertyListener valueListener;
    valuetree::ChildListener childListener;
    valuetree::PropertyListener styleVariableListener;

    juce::ReferenceCountedArray<Base> children;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Base)
    JUCE_DECLARE_NON_COPYABLE (Base)
};

} // namespace kobu::dyncomp
