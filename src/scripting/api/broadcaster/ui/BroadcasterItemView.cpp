/*
 * Draws one source or target as a titled box with a body for each child.
 * registerSpecialBodyItems() picks a body factory from the item's dynamic type, and createBody()
 * asks the registered factories in turn. The constructor adds the results and sizes the view last.
 * The factory functions defined here are static members declared by the item types, and each
 * forwards to the create() of one body class.
 */
#include "scripting/api/broadcaster/ui/BroadcasterItemView.h"

#include "identifiers/StaticTypefaces.h"
#include "scripting/api/broadcaster/ComplexDataListener.h"
#include "scripting/api/broadcaster/ComponentPropertyItem.h"
#include "scripting/api/broadcaster/ComponentPropertyListener.h"
#include "scripting/api/broadcaster/ComponentRefreshItem.h"
#include "scripting/api/broadcaster/ComponentValueItem.h"
#include "scripting/api/broadcaster/ComponentValueListener.h"
#include "scripting/api/broadcaster/DebugableObjectListener.h"
#include "scripting/api/broadcaster/ModuleParameterListener.h"
#include "scripting/api/broadcaster/ProcessingSpecSource.h"
#include "scripting/api/broadcaster/RadioGroupListener.h"
#include "scripting/api/broadcaster/ScriptCallListener.h"
#include "scripting/api/broadcaster/ScriptTarget.h"
#include "scripting/api/broadcaster/ui/CallItem.h"
#include "scripting/api/broadcaster/ui/ComplexDataEditorItem.h"
#include "scripting/api/broadcaster/ui/ComponentPropertyMapItem.h"
#include "scripting/api/broadcaster/ui/ComponentValueDisplay.h"
#include "scripting/api/broadcaster/ui/DebugableObjectItem.h"
#include "scripting/api/broadcaster/ui/ModuleConnectionViewer.h"
#include "scripting/api/broadcaster/ui/PrimitiveArrayDisplay.h"
#include "scripting/api/broadcaster/ui/RadioButtonItem.h"
#include "scripting/api/broadcaster/ui/RefreshBlinkItem.h"
#include "scripting/api/broadcaster/ui/SimpleVarBody.h"
#include "scripting/api/broadcaster/ui/SpecViewer.h"

#include <cmath>

namespace kobu::ScriptingObjects
{

namespace
{
    // True when the item is of one of the listed types or derives from it. The fold stops at the
    // first cast that succeeds, and an empty list gives false.
    template <typename... ItemTypes>
    bool isOneOf (const ScriptBroadcaster::ItemBase& item)
    {
        return ((dynamic_cast<const ItemTypes*> (&item) != nullptr) || ...);
    }
}

//==============================================================================
// The body factories that the broadcaster's items offer: the body items' own makers.
ComponentWithPreferredSize* ScriptBroadcaster::ScriptTarget::createArrayDisplay (juce::Component* p, const juce::var& c)
{
    return PrimitiveArrayDisplay::create (p, c);
}

ComponentWithPreferredSize* ScriptBroadcaster::ComponentPropertyListener::createPropertyMapItem (juce::Component* p, const juce::var& c)
{
    // Serves the property source and the property target alike, so the children of both must carry
    // the "component" and "properties" that the maker reads.
    return ComponentPropertyMapItem::create (p, c);
}

ComponentWithPreferredSize* ScriptBroadcaster::ComponentValueListener::createValueDisplay (juce::Component* p, const juce::var& c)
{
    return ComponentValueDisplay::create (p, c);
}

ComponentWithPreferredSize* ScriptBroadcaster::ComponentRefreshItem::createRefreshBlinkItem (juce::Component* p, const juce::var& c)
{
    return RefreshBlinkItem::create (p, c);
}

ComponentWithPreferredSize* ScriptBroadcaster::RadioGroupListener::createRadioButtonItem (juce::Component* p, const juce::var& c)
{
    return RadioButtonItem::create (p, c);
}

ComponentWithPreferredSize* ScriptBroadcaster::ModuleParameterListener::createConnectionViewer (juce::Component* p, const juce::var& c)
{
    return ModuleConnectionViewer::create (p, c);
}

ComponentWithPreferredSize* ScriptBroadcaster::ComplexDataListener::createDataEditorItem (juce::Component* p, const juce::var& c)
{
    // The parent matters here: the maker casts it to ControlledObject to reach the main controller
    // and returns null when that fails.
    return ComplexDataEditorItem::create (p, c);
}

ComponentWithPreferredSize* ScriptBroadcaster::ProcessingSpecSource::createSpecViewer (juce::Component* p, const juce::var& c)
{
    return SpecViewer::create (p, c);
}

ComponentWithPreferredSize* ScriptBroadcaster::DebugableObjectListener::createObjectItem (juce::Component* p, const juce::var& c)
{
    return DebugableObjectItem::create (p, c);
}

ComponentWithPreferredSize* ScriptBroadcaster::ScriptCallListener::createCallItem (juce::Component* p, const juce::var& c)
{
    // The child must hold the ScriptCallItem itself, as ScriptCallListener::createChildArray()
    // delivers it; the parent is ignored.
    return CallItem::create (p, c);
}

//==============================================================================
void BroadcasterItemView::registerSpecialBodyItems (const ScriptBroadcaster::ItemBase& item, ComponentWithPreferredSize::BodyFactory& factory)
{
    using B = ScriptBroadcaster;

    // The component targets show their components as the sources of the same kind do.
    if (isOneOf<B::ScriptTarget> (item))
        factory.registerFunction (B::ScriptTarget::createArrayDisplay);
    else if (isOneOf<B::ComponentPropertyListener, B::ComponentPropertyItem> (item))
        factory.registerFunction (B::ComponentPropertyListener::createPropertyMapItem);
    else if (isOneOf<B::ComponentValueListener, B::ComponentValueItem> (item))
        factory.registerFunction (B::ComponentValueListener::createValueDisplay);
    else if (isOneOf<B::ComponentRefreshItem> (item))
        factory.registerFunction (B::ComponentRefreshItem::createRefreshBlinkItem);
    else if (isOneOf<B::RadioGroupListener> (item))
        factory.registerFunction (B::RadioGroupListener::createRadioButtonItem);
    else if (isOneOf<B::ModuleParameterListener> (item))
        factory.registerFunction (B::ModuleParameterListener::createConnectionViewer);
    else if (isOneOf<B::ComplexDataListener> (item))
        factory.registerFunction (B::ComplexDataListener::createDataEditorItem);
    else if (isOneOf<B::ProcessingSpecSource> (item))
        factory.registerFunction (B::ProcessingSpecSource::createSpecViewer);
    else if (isOneOf<B::DebugableObjectListener> (item))
        factory.registerFunction (B::DebugableObjectListener::createObjectItem);
    else if (isOneOf<B::ScriptCallListener> (item))
        factory.registerFunction (B::ScriptCallListener::createCallItem);
}

// Never returns null, so the constructor can add the result unchecked. The body is newly created
// by the factory or by the fallback, and nothing here keeps a pointer to it.
ComponentWithPreferredSize* BroadcasterItemView::createBody (const ComponentWithPreferredSize::BodyFactory& factory,
                                                             juce::Component* parent, const juce::var& child)
{
    // Registration order decides: the first factory that returns a body wins and the later ones
    // are not asked. With no factory registered, the loop is skipped and the child shows as text.
    for (const auto& f : factory.functions)
        if (auto* body = f (parent, child))
            return body;

    return new SimpleVarBody (child);
}

// The ControlledObject base is initialised before the constructor body runs, so a factory that
// gets `this` as parent can already ask it for the main controller. The item itself is read only
// during construction: the view keeps its title and colour, but no reference to it.
BroadcasterItemView::BroadcasterItemView (MainController* mc, const ScriptBroadcaster::ItemBase& item)
    : ControlledObject (mc), colour (item.metadata.colour)
{
    title = item.getItemTypeId().toString();

    // The id is added only when it says more than the type. An item of type "Script Callback" with
    // the id "update" is titled "Script Callback: update"; with the id "Script Callback" the text
    // appears once.
    if (! item.metadata.id.isNull() && item.metadata.id.toString() != title)
        title << ": " << item.metadata.id.toString();

    childLayout = verticalStack;
    stretchChildren = false;
    // The top margin keeps the bodies below the strip in which paint() draws the title. The
    // margins and the padding must be set before setSize() below, since both preferred sizes read
    // them.
    marginTop = headerHeight;
    marginBottom = marginLeft = marginRight = 4;
    padding = 4;

    // Needed only while the bodies are made, so it can live on the stack.
    ComponentWithPreferredSize::BodyFactory factory;
    registerSpecialBodyItems (item, factory);

    for (const auto& child : item.createChildArray())
        addChildWithPreferredSize (createBody (factory, this, child));

    // Comes last because the size depends on the bodies added above, and the resize it causes
    // places them.
    setSize (getPreferredWidth(), getPreferredHeight());
}

int BroadcasterItemView::getPreferredWidth() const
{
    // Measured with the same font that paint() uses; change both together. The extra 20 covers the
    // 8 pixels that paint() leaves free on either side: a title 100.3 wide gives 101 + 20 = 121,
    // of which 105 remain for the text.
    auto w = (int) std::ceil (StaticTypefaces::getDefaultFont (14.0f).getStringWidthFloat (title)) + 20;

    // The widest of title and bodies wins. A body 200 wide asks for 208 with its margins, so a
    // title that needs 121 does not widen the view.
    for (auto* child : children)
        w = juce::jmax (w, child->getPreferredWidth() + marginLeft + marginRight);

    return w;
}

int BroadcasterItemView::getPreferredHeight() const
{
    // The title strip and the bottom margin count even without children, so an empty item is 24 +
    // 4 = 28 high. Two bodies of 24 give 28 + 24 + 4 + 24 = 80.
    int h = marginTop + marginBottom;

    for (int i = 0; i < children.size(); ++i)
        if (auto* child = children.getUnchecked (i))
            h += child->getPreferredHeight() + (i < children.size() - 1 ? padding : 0);

    return h;
}

void BroadcasterItemView::paint (juce::Graphics& g)
{
    // Inset by one pixel because the outline is stroked centred on this edge and would otherwise
    // be cut off at the component's bounds.
    const auto box = getLocalBounds().toFloat().reduced (1.0f);
    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x10));
    g.fillRoundedRectangle (box, 3.0f);
    // withAlpha() replaces the alpha, so a fully transparent colour such as 0x00000000 would come
    // out as half-opaque black. White is used in its place.
    g.setColour ((colour.isTransparent() ? juce::Colours::white : colour).withAlpha ((juce::uint8) 0x80));
    g.drawRoundedRectangle (box, 3.0f, 1.0f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));
    // The width is held at zero or more for a view narrower than 16 pixels, and a title that does
    // not fit ends in an ellipsis.
    g.drawText (title, 8, 0, juce::jmax (0, getWidth() - 16), headerHeight, juce::Justification::centredLeft, true);
}

} // namespace kobu::ScriptingObjects
