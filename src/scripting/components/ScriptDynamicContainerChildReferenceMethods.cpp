// The methods that a child reference offers scripts.

#include "scripting/components/ScriptDynamicContainer.h"

#include "core/presets/UserPresetHandler.h"
#include "identifiers/SharedIdentifiers.h"
#include "scripting/api/engine/ScriptRegex.h"
#include "scripting/components/dynamic/ComponentPropertyDefaults.h"
#include "scripting/graphics/ScriptRectangle.h"
#include "update/ValueTreeHelpers.h"

namespace kobu::ScriptingApi
{

using ScriptDynamicContainer = Content::ScriptDynamicContainer;
using ChildReference = ScriptDynamicContainer::ChildReference;
using RefreshType = dyncomp::Data::RefreshType;
namespace C = dyncomp::ComponentIds;

namespace
{
    // Gives null for an object of another class, so each method below checks the result before
    // using it.
    ChildReference* asChildReference (ApiClass* o) { return dynamic_cast<ChildReference*> (o); }
} // namespace

// Called from the constructor. The lambdas capture nothing and get their object with each call, so
// none of them holds a reference alive. Many just forward to the member function, which then does
// the validity check itself.
void ChildReference::registerChildReferenceMethods()
{
    // Takes any non-empty name, so scripts can keep properties of their own on the node. An
    // invalid reference or an empty name is ignored silently.
    registerMethod2 ("set", [] (ApiClass* o, const juce::var& name, const juce::var& value) -> juce::var
    {
        if (auto* r = asChildReference (o); r != nullptr && r->isValid() && name.toString().isNotEmpty())
            r->node.setProperty (juce::Identifier (name.toString()), value, r->undoManager);

        return juce::var::undefined();
    });

    registerMethod1 ("get", [] (ApiClass* o, const juce::var& name) -> juce::var
    {
        auto* r = asChildReference (o);

        if (r == nullptr || ! r->isValid() || name.toString().isEmpty())
            return {};

        const juce::Identifier id (name.toString());
        // A property set on the node wins, even if it equals the default; the shared defaults are
        // asked only for one that is missing.
        return r->node.hasProperty (id) ? r->node[id] : dyncomp::getDefaultProperty (id);
    });

    registerMethod1 ("setBounds", [] (ApiClass* o, const juce::var& area) -> juce::var
    {
        if (auto* r = asChildReference (o))
        {
            const auto b = getRectangleFromVar (area);
            // Four separate property changes, so a listener on the node can be called up to four
            // times and sees the new position before the new size.
            r->node.setProperty (C::x, (double) b.getX(), r->undoManager);
            r->node.setProperty (C::y, (double) b.getY(), r->undoManager);
            r->node.setProperty (C::width, (double) b.getWidth(), r->undoManager);
            r->node.setProperty (C::height, (double) b.getHeight(), r->undoManager);
        }

        return juce::var::undefined();
    });

    registerMethod1 ("getLocalBounds", [] (ApiClass* o, const juce::var& reduction) -> juce::var
    {
        auto* r = asChildReference (o);

        if (r == nullptr)
            return {};

        const auto m = (int) reduction;
        const auto w = (int) r->node.getProperty (C::width, 128);
        const auto h = (int) r->node.getProperty (C::height, 50);
        // The rectangle is relative to the component itself, so it starts at the margin and not at
        // x and y. With 128 by 50 and a margin of 10 it is (10, 10, 108, 30); with 30 the height
        // would be -10 and is held at 0.
        return juce::var (new ScriptingObjects::ScriptRectangle (m, m, juce::jmax (0, w - 2 * m), juce::jmax (0, h - 2 * m)));
    });

    registerMethod0 ("isValid", [] (ApiClass* o) -> juce::var
    {
        auto* r = asChildReference (o);
        return r != nullptr && r->isValid();
    });

    registerMethod0 ("getParent", [] (ApiClass* o) -> juce::var
    {
        auto* r = asChildReference (o);

        if (r == nullptr || ! r->isValid())
            return {};

        // References come from the container and are not created here, so the container stays the
        // one place that hands them out.
        if (auto* c = r->container.get())
            return c->getOrCreateChildReference (r->node.getParent());

        return {};
    });

    registerMethod1 ("getComponent", [] (ApiClass* o, const juce::var& id) -> juce::var
    {
        auto* r = asChildReference (o);

        if (r == nullptr || ! r->isValid())
            return {};

        // Compared as a whole and with regard to case, unlike the pattern search of
        // getAllComponents. If no id fits, the script gets void.
        const auto wanted = id.toString();
        juce::ValueTree found;

        valuetree::Helpers::forEach (r->node, [&] (juce::ValueTree& t)
        {
            if (t[C::id].toString() == wanted)
            {
                found = t;
                return true;
            }

            return false;
        });

        if (found.isValid())
            if (auto* c = r->container.get())
                return c->getOrCreateChildReference (found);

        return {};
    });

    registerMethod1 ("getAllComponents", [] (ApiClass* o, const juce::var& pattern) -> juce::var
    {
        juce::Array<juce::var> list;
        auto* r = asChildReference (o);

        // Returns the empty list and not void, so a script can loop over the result without
        // checking it first.
        if (r == nullptr || ! r->isValid())
            return list;

        // The ids that contain a match of the regular expression (one that does not compile
        // matches none; a search that passes the bound is a script error).
        juce::Array<juce::ValueTree> matches;
        const auto p = pattern.toString();
        PatternSearch searcher;

        if (! ScriptRegex::setPattern (searcher, p))
            return list;

        // Collects the trees first and asks for the references after the walk, so the container's
        // creation of references does not run in the middle of it. The pattern "Knob" finds both
        // "Knob1" and "BigKnob".
        valuetree::Helpers::forEach (r->node, [&] (juce::ValueTree& t)
        {
            if (ScriptRegex::search (searcher, p, t[C::id].toString()))
                matches.add (t);
        });

        if (auto* c = r->container.get())
            for (const auto& t : matches)
                list.add (c->getOrCreateChildReference (t));

        return list;
    });

    registerMethod1 ("addChildComponent", [] (ApiClass* o, const juce::var& d) -> juce::var
    {
        auto* r = asChildReference (o);
        return r != nullptr ? r->addChildComponent (d) : juce::var();
    });

    registerMethod0 ("removeFromParent", [] (ApiClass* o) -> juce::var
    {
        if (auto* r = asChildReference (o)) r->removeFromParent();
        return juce::var::undefined();
    });

    registerMethod0 ("removeAllChildren", [] (ApiClass* o) -> juce::var
    {
        if (auto* r = asChildReference (o)) r->removeAllChildren();
        return juce::var::undefined();
    });

    // Leaves no undo step, even if the node has useUndoManager set; setValueWithUndo is the
    // variant that records one.
    registerMethod1 ("setValue", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* r = asChildReference (o)) r->setValue (v, nullptr);
        return juce::var::undefined();
    });

    registerMethod1 ("setValueWithUndo", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* r = asChildReference (o))
        {
            auto* mc = r->getControllerOfContainer();
            // Takes the controller's undo manager directly, so the step is recorded whatever the
            // node's useUndoManager flag says. Without a controller the value is still set, just
            // without undo.
            r->setValue (v, mc != nullptr ? mc->getControlUndoManager() : nullptr);
        }

        return juce::var::undefined();
    });

    registerMethod0 ("changed", [] (ApiClass* o) -> juce::var
    {
        if (auto* r = asChildReference (o)) r->changed();
        return juce::var::undefined();
    });

    registerMethod0 ("getValue", [] (ApiClass* o) -> juce::var
    {
        auto* r = asChildReference (o);
        // Not tied to isValid, so the value can still be read after the component was removed.
        return r != nullptr ? r->getValue() : juce::var();
    });

    registerMethod1 ("setControlCallback", [] (ApiClass* o, const juce::var& f) -> juce::var
    {
        if (auto* r = asChildReference (o)) r->setControlCallback (f);
        return juce::var::undefined();
    });

    // This and the next three methods only post a message for the node; the flag travels along as
    // its recursive part. The work is done by whoever listens to the broadcaster.
    registerMethod1 ("sendRepaintMessage", [] (ApiClass* o, const juce::var& flag) -> juce::var
    {
        if (auto* r = asChildReference (o)) r->sendRefresh (RefreshType::repaint, (bool) flag);
        return juce::var::undefined();
    });

    registerMethod1 ("updateValueFromProcessorConnection", [] (ApiClass* o, const juce::var& flag) -> juce::var
    {
        // The reference's own handler ignores this type, as it does loseFocus and
        // resetValueToDefault, so these have an effect only through other listeners. In
        // particular, resetValueToDefault does not write the value here.
        if (auto* r = asChildReference (o)) r->sendRefresh (RefreshType::updateValueFromProcessorConnection, (bool) flag);
        return juce::var::undefined();
    });

    registerMethod1 ("loseFocus", [] (ApiClass* o, const juce::var& flag) -> juce::var
    {
        if (auto* r = asChildReference (o)) r->sendRefresh (RefreshType::loseFocus, (bool) flag);
        return juce::var::undefined();
    });

    registerMethod1 ("resetValueToDefault", [] (ApiClass* o, const juce::var& flag) -> juce::var
    {
        if (auto* r = asChildReference (o)) r->sendRefresh (RefreshType::resetValueToDefault, (bool) flag);
        return juce::var::undefined();
    });

    registerMethod1 ("setPaintRoutine", [] (ApiClass* o, const juce::var& f) -> juce::var
    {
        if (auto* r = asChildReference (o)) r->setPaintRoutine (f);
        return juce::var::undefined();
    });

    registerMethod1 ("setChildCallback", [] (ApiClass* o, const juce::var& f) -> juce::var
    {
        if (auto* r = asChildReference (o)) r->setChildCallback (f);
        return juce::var::undefined();
    });

    // Accepts an id or another reference. Two different reference objects are equal if they stand
    // for the same node, while a string is compared with the id alone. Anything else gives false.
    registerMethod1 ("isEqual", [] (ApiClass* o, const juce::var& other) -> juce::var
    {
        auto* r = asChildReference (o);

        if (r == nullptr)
            return false;

        if (other.isString())
            return r->node[C::id].toString() == other.toString();

        if (auto* otherRef = dynamic_cast<ChildReference*> (other.getObject()))
            return otherRef->node == r->node;

        return false;
    });

    registerMethod0 ("getNumChildComponents", [] (ApiClass* o) -> juce::var
    {
        auto* r = asChildReference (o);
        // Counts the direct children only; those nested deeper are found with getAllComponents.
        return r != nullptr ? r->node.getNumChildren() : 0;
    });

    registerMethod1 ("getChildComponentIndex", [] (ApiClass* o, const juce::var& child) -> juce::var
    {
        auto* r = asChildReference (o);

        if (r == nullptr)
            return -1;

        // An id gives the position of the first direct child that has it. A reference is looked up
        // by its node, and -1 comes back for one that sits deeper or elsewhere.
        if (child.isString())
        {
            for (int i = 0; i < r->node.getNumChildren(); ++i)
                if (r->node.getChild (i)[C::id].toString() == child.toString())
                    return i;

            return -1;
        }

        if (auto* otherRef = dynamic_cast<ChildReference*> (child.getObject()))
            return r->node.indexOf (otherRef->node);

        return -1;
    });

    registerMethod1 ("toBase64", [] (ApiClass* o, const juce::var& includeValues) -> juce::var
    {
        auto* r = asChildReference (o);
        // Void means that there was no reference to ask; a state that could not be written comes
        // back as an empty text instead.
        return r != nullptr ? juce::var (r->toBase64 ((bool) includeValues)) : juce::var();
    });

    registerMethod1 ("fromBase64", [] (ApiClass* o, const juce::var& text) -> juce::var
    {
        auto* r = asChildReference (o);
        // True says that the text was accepted, not that the component has changed already: the
        // restore follows on the message thread.
        return r != nullptr && r->fromBase64 (text.toString());
    });

    registerMethod1 ("addStateToUserPreset", [] (ApiClass* o, const juce::var& flag) -> juce::var
    {
        if (auto* r = asChildReference (o))
        {
            if (auto* mc = r->getControllerOfContainer())
            {
                // Registers the reference itself as the state manager, which brings
                // exportAsValueTree, restoreFromValueTree and resetUserPresetState into play for
                // presets. The destructor removes it again, so a script need not switch this off
                // before it lets go of the reference.
                if ((bool) flag)
                    mc->getUserPresetHandler().addStateManager (r);
                else
                    mc->getUserPresetHandler().removeStateManager (r);
            }
        }

        return juce::var::undefined();
    });
}

} // namespace kobu::ScriptingApi
