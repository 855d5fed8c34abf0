/*
 * Binds one widget to its node in the component tree and its entry in the values tree. Listeners
 * on both trees and the model's refresh broadcaster bring changes in; commitValue is the way out,
 * and its write returns through the value listener to updateValue. Child widgets are made by the
 * creator stored in the model and kept alive by the children list, while the JUCE hierarchy
 * displays them. In a widget that wraps another component, classes, inline style, colours and
 * child widgets go to that inner component, which getStyledComponent finds.
 */
#include "scripting/components/dynamic/ui/Base.h"

#include "identifiers/SharedIdentifiers.h"
#include "scripting/components/dynamic/ComponentPropertyDefaults.h"
#include "scripting/engine/ColourValueFromVar.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/ComponentSelectors.h"

namespace kobu
{

void setComponentInlineStyle (juce::Component* c, const juce::String& cssText)
{
    if (c == nullptr)
        return;

    // The text is stored on the component itself, so it is kept even when no CSS root is found;
    // with a root, the cached style has to go or the old one would still be used.
    c->getProperties().set (simple_css::ComponentPropertyIds::inlineStyle, cssText);

    if (auto* root = simple_css::CSSRootComponent::find (c))
        root->css.clearCache (c);
}

} // namespace kobu

namespace kobu::dyncomp
{

namespace C = ComponentIds;

namespace
{
    const juce::Array<juce::Identifier>& dynamicBasicPropertyIds()
    {
        static const juce::Array<juce::Identifier> ids { C::enabled, C::visible, C::class_, C::elementStyle,
                                                         C::bgColour, C::itemColour, C::itemColour2, C::textColour };
        return ids;
    }

    const juce::Array<juce::Identifier>& dynamicStyleVariableIds()
    {
        static const juce::Array<juce::Identifier> ids { C::id, C::type, C::text, C::bgColour, C::itemColour, C::itemColour2,
                                                         C::textColour, C::x, C::y, C::width, C::height };
        return ids;
    }

    bool isDynamicColourId (const juce::Identifier& id)
    {
        return id == C::bgColour || id == C::itemColour || id == C::itemColour2 || id == C::textColour;
    }
} // namespace

const Base::WidgetCreator* Base::WidgetCreator::of (const Data& data)
{
    // Gives null both for a model without a factory and for a factory of another type, so callers
    // must check.
    return dynamic_cast<const WidgetCreator*> (data.factory.get());
}

// The first initialiser moves from d, so valueTree has to read through the member data, which must
// be declared before it.
Base::Base (Data::Ptr d, const juce::ValueTree& node)
    : data (std::move (d)),
      dataTree (node),
      valueTree (data->valuesTree)
{
    basicPropertyListener.setCallback (dataTree, dynamicBasicPropertyIds(), valuetree::AsyncMode::Asynchronously,
                                       [this] (const juce::Identifier& id, const juce::var& v) { onStylePropertyChange (id, v); });

    positionListener.setCallback (dataTree, { C::x, C::y, C::width, C::height }, valuetree::AsyncMode::Coallescated,
                                  [this] (const juce::Identifier& id, const juce::var& v) { updatePosition (id, v); });

    childListener.setCallback (dataTree, valuetree::AsyncMode::Asynchronously,
                               [this] (juce::ValueTree& child, bool wasAdded) { onChildChange (child, wasAdded); });

    // The callback rereads every variable, so one coalesced call can stand for several changes.
    styleVariableListener.setCallback (dataTree, dynamicStyleVariableIds(), valuetree::AsyncMode::Coallescated,
                                       [this] (const juce::Identifier&, const juce::var&) { updateStyleVariables(); });

    // Requests are broadcast to all widgets of the model, and onRefreshMessage picks out those for
    // its own node.
    data->refreshBroadcaster.addListener (*this, [] (Base& b, juce::ValueTree n, Data::RefreshType t, bool r)
    {
        onRefreshMessage (b, n, t, r);
    }, false);

    const auto id = dataTree[C::id].toString();

    if (id.isNotEmpty())
        valueListener.setCallback (valueTree, { juce::Identifier (id) }, valuetree::AsyncMode::Asynchronously,
                                   [this] (const juce::Identifier&, const juce::var&) { updateValue (getCurrentValue()); });
}

Base::~Base()
{
    // No refresh reaches a widget that is going, nor does anything that holds it weakly.
    data->refreshBroadcaster.removeListener (*this);
    masterReference.clear();

    // The child widgets go last first, then the listeners in the reverse order of their making.
    for (int i = children.size(); --i >= 0;)
        children.remove (i);

    styleVariableListener.cancel();
    childListener.cancel();
    valueListener.cancel();
    positionListener.cancel();
    basicPropertyListener.cancel();
}

juce::Component* Base::getStyledComponent()
{
    // Needs the inner component to be child 0; until it has been added, the wrapper itself is
    // returned.
    if (isWrapper() && getNumChildComponents() > 0)
        return getChildComponent (0);

    return this;
}

juce::var Base::getCurrentValue() const
{
    const auto id = dataTree[C::id].toString();

    // The pointer tells a missing entry from one that holds void: a stored void is returned, and
    // only a missing entry falls back to the default.
    if (id.isNotEmpty())
        if (auto* v = valueTree.getPropertyPointer (juce::Identifier (id)))
            return *v;

    return dataTree[C::defaultValue];
}

void Base::commitValue (const juce::var& newValue)
{
    const auto id = dataTree[C::id].toString();

    if (id.isEmpty())
        return;

    // The manager is null unless the node asks for undo and the model has one; the write then
    // happens without an undo step.
    auto* um = (bool) dataTree[C::useUndoManager] ? data->undoManager : nullptr;
    valueTree.setProperty (juce::Identifier (id), newValue, um);
}

void Base::onRefreshMessage (Base& b, const juce::ValueTree& node, Data::RefreshType type, bool recursive)
{
    if (node == b.dataTree)
        b.refresh (type, recursive);
}

void Base::refresh (Data::RefreshType type, bool recursive)
{
    switch (type)
    {
        case Data::RefreshType::repaint:             getStyledComponent()->repaint(); break;
        case Data::RefreshType::changed:             updateValue (getCurrentValue()); break;
        // Keyboard focus is global to the application, so this returns without visiting the
        // children.
        case Data::RefreshType::loseFocus:           juce::Component::unfocusAllComponents(); return;
        case Data::RefreshType::resetValueToDefault: updateValue (dataTree[C::defaultValue]); break;
        // Nothing happens for this widget itself, but a recursive request still reaches the
        // children.
        case Data::RefreshType::updateValueFromProcessorConnection:
        default: break;
    }

    if (recursive)
        for (auto* c : children)
            c->refresh (type, true);
}

//==============================================================================
void Base::onChildChange (const juce::ValueTree& child, bool wasAdded)
{
    if (! wasAdded)
    {
        for (int i = 0; i < children.size(); ++i)
        {
            if (children[i]->getNode() == child)
            {
                // Detached from its container before the list drops its reference, which may be
                // the last one.
                addOrRemoveChild (children[i], false);
                children.remove (i);
                return;
            }
        }

        return;
    }

    const auto id = child[C::id].toString();

    // Only a missing entry is filled, so a value that is already there survives the creation of
    // the widget.
    if (id.isNotEmpty() && child.hasProperty (C::defaultValue) && ! valueTree.hasProperty (juce::Identifier (id)))
        valueTree.setProperty (juce::Identifier (id), child[C::defaultValue], nullptr);

    auto* creator = WidgetCreator::of (*data);

    if (creator == nullptr)
        return;

    Base::Ptr widget (creator->create (data, child));

    if (widget == nullptr)
        return;

    // This reference keeps the widget alive, as a JUCE parent does not own the components added to
    // it.
    children.add (widget);
    widget->setLookAndFeel (&getLookAndFeel());
    addOrRemoveChild (widget, true);
}

void Base::updatePosition (const juce::Identifier&, const juce::var&)
{
    // Both arguments are ignored: all four bounds are read again, so one call covers a move and a
    // resize together, and addOrRemoveChild can pass empty ones.
    const juce::Rectangle<int> b ((int) dataTree[C::x], (int) dataTree[C::y], (int) dataTree[C::width], (int) dataTree[C::height]);

    // A widget without a parent of this class, such as the root, does not get its bounds here.
    if (auto* parentWidget = findParentComponentOfClass<Base>())
        parentWidget->setChildBounds (this, b);
}

void Base::addOrRemoveChild (Base::Ptr child, bool shouldAdd)
{
    auto* container = getStyledComponent();

    if (! shouldAdd)
    {
        container->removeChildComponent (child.get());
        return;
    }

    child->setVisible (true);
    container->addChildComponent (child.get());
    // Must follow addChildComponent, since updatePosition finds the parent widget by walking up
    // the hierarchy; earlier, the bounds would not be applied.
    child->updatePosition ({}, {});
}

void Base::setChildBounds (Base::Ptr child, juce::Rectangle<int> bounds)
{
    child->setBounds (bounds);
    // JUCE calls resized() from setBounds only when the size changes; this call lays the child out
    // after a mere move too.
    child->resized();
}

void Base::setChildVisibility (Base::Ptr child, bool shouldBeVisible)
{
    child->setVisible (shouldBeVisible);
}

//==============================================================================
void Base::initStyledComponent()
{
    getProperties().set (simple_css::ComponentPropertyIds::invisibleParent, true);

    // The inner component must have been added before this runs, otherwise it gets no id selector
    // and the class and style below land on the wrapper.
    if (getNumChildComponents() > 0)
        getChildComponent (0)->getProperties().set (simple_css::ComponentPropertyIds::id, "#" + dataTree[C::id].toString());

    if (dataTree.hasProperty (C::class_))
        onStylePropertyChange (C::class_, dataTree[C::class_]);

    if (dataTree.hasProperty (C::elementStyle))
        onStylePropertyChange (C::elementStyle, dataTree[C::elementStyle]);
}

void Base::onStylePropertyChange (const juce::Identifier& id, const juce::var& value)
{
    auto* styled = getStyledComponent();

    if (id == C::class_)
    {
        // The classes the component has stay: a class that leaves the property is not taken
        // off. Only entries with a point (a class) or a hash sign (the id) select anything.
        auto list = juce::StringArray::fromTokens (value.toString(), " ", "");

        // With ".a" on the component and ".b .a" in the property, the merged list comes down to
        // ".b" and ".a".
        for (const auto& existing : simple_css::getClassSelectorsFromComponent (styled))
            list.add (existing.toString());

        list.removeDuplicates (false);
        list.removeEmptyStrings (true);
        simple_css::setComponentSelectors (styled, list);

        if (auto* root = simple_css::CSSRootComponent::find (styled))
            root->css.clearCache (styled);
    }

    if (id == C::elementStyle)
        setComponentInlineStyle (styled, value.toString());

    if (isDynamicColourId (id))
    {
        if (auto* root = simple_css::CSSRootComponent::find (this))
        {
            if (auto sheet = root->css.getForComponent (this))
            {
                sheet->setPropertyVariable (id, value.toString());
                repaint();
            }
        }
    }

    if (id == C::enabled)
        setEnabled ((bool) value);

    if (id == C::visible)
    {
        // Goes through the parent widget if there is one, the same path that the bounds take.
        if (auto* parentWidget = findParentComponentOfClass<Base>())
            parentWidget->setChildVisibility (this, (bool) value);
        else
            setVisible ((bool) value);
    }
}

void Base::updateColourId (const juce::Identifier& id, int colourId)
{
    const auto v = dataTree.hasProperty (id) ? dataTree[id] : dyncomp::getDefaultProperty (id);
    getStyledComponent()->setColour (colourId, juce::Colour (getColourValueFromVar (v)));
}

void Base::updateColourIds()
{
    updateColourId (C::bgColour, bgColourId);
    updateColourId (C::itemColour, itemColourId);
    updateColourId (C::itemColour2, itemColour2Id);
    updateColourId (C::textColour, textColourId);
}

void Base::updateStyleVariables()
{
    // Runs before the sheet is looked up, so a widget without CSS still gets its colours.
    updateColourIds();

    if (auto* root = simple_css::CSSRootComponent::find (this))
        css = root->css.getForComponent (this);

    if (css == nullptr)
        return;

    for (const auto& id : dynamicStyleVariableIds())
    {
        // A name with neither a property nor a default gives void here, which sets an empty
        // variable instead of leaving an older text in the sheet.
        auto v = dataTree.hasProperty (id) ? dataTree[id] : dyncomp::getDefaultProperty (id);

        // Colours are converted to style sheet text first; the other values go in as their plain
        // string.
        if (isDynamicColourId (id))
            v = getStyleSheetValueFromVar (v, "color");

        css->setPropertyVariable (id, v.toString());
    }

    repaint();
}

} // namespace kobu::dyncomp
