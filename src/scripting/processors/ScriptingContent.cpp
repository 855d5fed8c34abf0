/*
 * Holds the controls of a script's interface: scripts add and look them up through the registered
 * methods, a property tree can build them, and their values are saved to and restored from a
 * ValueTree. Both ways of building end in addComponent(), which keeps one component per name. The
 * list is shared state behind a lock that is held for short list accesses; longer work runs on a
 * snapshot of counted references, so setters and callbacks run without the lock. Restoring matches
 * controls by name and passes values through the processor, so its callbacks run as well.
 */
#include "scripting/processors/ProcessorWithScriptingContent.h"

#include "core/presets/FrontInterface.h"
#include "scripting/processors/ScriptComponent.h"

#include <functional>

namespace kobu
{

using Content = ProcessorWithScriptingContent::Content;

namespace contentIds
{
    // These names form the saved format: exportAsValueTree() writes them and
    // restoreControlValuesFromTree() looks up id and value. With a changed id or value name, trees
    // saved earlier no longer match and their controls fall back to defaults.
    const juce::Identifier Content ("Content");
    const juce::Identifier Control ("Control");
    const juce::Identifier type ("type");
    const juce::Identifier id ("id");
    const juce::Identifier value ("value");
} // namespace contentIds

namespace
{
    /** Calls the function with the object as content; void for any other object. */
    template <typename Fn>
    juce::var onContent (ApiClass* o, Fn&& fn)
    {
        // The script methods receive the base class, so the cast also covers a null object: the
        // function is then skipped and the result is void.
        if (auto* c = dynamic_cast<Content*> (o))
            return fn (*c);

        return {};
    }

    juce::var addComponentFromScript (ApiClass* o, const char* type, const juce::var& name,
                                      const juce::var& x, const juce::var& y)
    {
        return onContent (o, [&] (Content& content) -> juce::var
        {
            // Both checks throw before anything is changed, so a refused call leaves the list as
            // it was.
            if (! content.isAllowedToAddComponents())
                throw juce::String ("Tried to add a component after onInit()");

            const auto componentName = name.toString();

            if (! juce::Identifier::isValidIdentifier (componentName))
                throw juce::String ("The component name \"" + componentName + "\" is not a valid identifier");

            // A label starts with empty text, every other type with the number 0.
            const auto isLabel = juce::String (type) == "ScriptLabel";
            const auto initial = isLabel ? juce::var (juce::String()) : juce::var (0.0);

            // A name already in use returns the existing component: it takes the new type and
            // position but keeps its value, and the initial value is ignored.
            if (auto* c = content.addComponent (type, componentName, initial))
            {
                c->setProperty ("x", x);
                c->setProperty ("y", y);
                return juce::var (c);
            }

            return {};
        });
    }
} // namespace

Content::Content (ProcessorWithScriptingContent* processor)
    : ConstScriptingObject (processor, 0)
{
    // The add methods share one path and differ in the type name they pass; their arguments are
    // the name, x and y.
    registerMethod3 ("addKnob", [] (ApiClass* o, const juce::var& n, const juce::var& x, const juce::var& y)
                     { return addComponentFromScript (o, "ScriptSlider", n, x, y); });
    registerMethod3 ("addButton", [] (ApiClass* o, const juce::var& n, const juce::var& x, const juce::var& y)
                     { return addComponentFromScript (o, "ScriptButton", n, x, y); });
    registerMethod3 ("addLabel", [] (ApiClass* o, const juce::var& n, const juce::var& x, const juce::var& y)
                     { return addComponentFromScript (o, "ScriptLabel", n, x, y); });
    registerMethod3 ("addComboBox", [] (ApiClass* o, const juce::var& n, const juce::var& x, const juce::var& y)
                     { return addComponentFromScript (o, "ScriptComboBox", n, x, y); });
    registerMethod3 ("addPanel", [] (ApiClass* o, const juce::var& n, const juce::var& x, const juce::var& y)
                     { return addComponentFromScript (o, "ScriptPanel", n, x, y); });

    // Throws for an unknown name, unlike the C++ look-up beneath it, which returns null.
    registerMethod1 ("getComponent", [] (ApiClass* o, const juce::var& n)
    {
        return onContent (o, [&n] (Content& content) -> juce::var
        {
            if (auto* c = content.getComponent (n.toString()))
                return juce::var (c);

            throw juce::String ("Component with name " + n.toString() + " wasn't found.");
        });
    });

    registerMethod2 ("makeFrontInterface", [] (ApiClass* o, const juce::var& w, const juce::var& h)
    {
        return onContent (o, [&] (Content& content)
        {
            content.makeFrontInterface ((int) w, (int) h);
            return juce::var();
        });
    });

    registerMethod0 ("makeFullScreenInterface", [] (ApiClass* o)
    {
        return onContent (o, [] (Content& content)
        {
            content.makeFrontInterface (1024, 768);
            return juce::var();
        });
    });

    registerMethod0 ("getNumComponents", [] (ApiClass* o)
    {
        return onContent (o, [] (Content& content) { return juce::var (content.getNumComponents()); });
    });
}

Content::~Content()
{
    // Script references are cleared while the object is still whole, before its members are
    // destroyed.
    removeAllComponents();
}

juce::Identifier Content::getObjectName() const
{
    return contentIds::Content;
}

int Content::getNumComponents() const
{
    const juce::ScopedLock sl (lock);
    return components.size();
}

Content::ScriptComponent* Content::getComponent (int index) const
{
    const juce::ScopedLock sl (lock);
    // An index outside the list gives null, since the array's operator[] checks its bounds.
    return components[index].get();
}

Content::ScriptComponent* Content::getComponent (const juce::String& name) const
{
    // The name is compared as exact text, case included.
    const juce::ScopedLock sl (lock);

    for (auto* c : components)
        if (c->getName().toString() == name)
            return c;

    return nullptr;
}

// The result is a position in the list, the same numbering that restoreControlValuesFromTree()
// passes to applyControlValue(). It shifts when the list is rebuilt in another order.
int Content::getComponentIndex (const juce::Identifier& name) const
{
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < components.size(); ++i)
        if (auto* c = components.getUnchecked (i).get(); c != nullptr && c->getName() == name)
            return i;

    return -1;
}

Content::ScriptComponent* Content::addComponent (const juce::Identifier& type, const juce::String& name,
                                                 const juce::var& value, bool saveInPreset)
{
    // This refuses just the empty name; addComponentFromScript() and
    // rebuildComponentsFromPropertyTree() test for a valid identifier before they call.
    if (name.isEmpty())
        return nullptr;

    if (auto* existing = getComponent (name))
    {
        // Only the type is updated here: the value, default and saveInPreset arguments are not
        // applied to an existing component.
        existing->setType (type);
        return existing;
    }

    // The component gets its default, its save flag and its value before it joins the list, so
    // another thread that reads the list does not meet it half set up.
    ScriptComponent::Ptr c (new ScriptComponent (getScriptProcessor(), *this, type, name));
    c->setProperty ("defaultValue", value);
    c->setProperty ("saveInPreset", saveInPreset);
    c->setValue (value);

    const juce::ScopedLock sl (lock);
    components.add (c);
    return c.get();
}

bool Content::setComponentValue (const juce::String& name, const juce::var& value)
{
    if (auto* c = getComponent (name))
    {
        c->setValue (value);
        return true;
    }

    return false;
}

juce::var Content::getComponentValue (const juce::String& name) const
{
    if (auto* c = getComponent (name))
        return c->getValue();

    return {};
}

void Content::removeAllComponents()
{
    // The list is emptied by a swap under the lock, and the components are released afterwards
    // outside it, so no component's destructor runs while the lock is held.
    juce::ReferenceCountedArray<ScriptComponent> removed;

    {
        const juce::ScopedLock sl (lock);
        removed.swapWith (components);
    }

    clearComponentScriptReferences();

    // Runs from the end so that removing an entry does not move those still to come. References
    // are cleared before the array lets go of the component.
    for (int i = removed.size(); --i >= 0;)
    {
        removed[i]->clearScriptReferences();
        removed.remove (i);
    }
}

void Content::clearComponentScriptReferences()
{
    const auto list = getComponentsSnapshot();

    for (auto& c : list)
        c->clearScriptReferences();
}

std::vector<Content::ScriptComponent::Ptr> Content::getComponentsSnapshot() const
{
    // Each entry is a counted reference, so a component stays alive for the caller even if the
    // list is emptied meanwhile. The order is that of the list.
    std::vector<ScriptComponent::Ptr> list;
    const juce::ScopedLock sl (lock);
    list.reserve ((size_t) components.size());

    for (int i = 0; i < components.size(); ++i)
        list.push_back (components.getObjectPointerUnchecked (i));

    return list;
}

void Content::makeFrontInterface (int newWidth, int newHeight)
{
    // The size is stored for every processor, while the flag below is set just for one that is a
    // FrontInterface; a null processor fails the cast and is skipped.
    width = newWidth;
    height = newHeight;

    if (auto* front = dynamic_cast<FrontInterface*> (getScriptProcessor()))
        front->setFrontInterface (true);
}

int Content::rebuildComponentsFromPropertyTree()
{
    // Counts the Component nodes met, not the components made: with three nodes, one of them named
    // "my knob", the result is 3 but that node adds nothing, as a space is not allowed in an
    // identifier.
    int numNodes = 0;

    std::function<void (const juce::ValueTree&)> addFrom = [&] (const juce::ValueTree& parent)
    {
        for (const auto& node : parent)
        {
            // A node of another type is skipped with everything below it.
            if (! node.hasType ("Component"))
                continue;

            ++numNodes;
            const auto name = node["id"].toString();
            const auto type = node.getProperty ("type", "ScriptSlider").toString();

            if (juce::Identifier::isValidIdentifier (name) && juce::Identifier::isValidIdentifier (type))
            {
                const auto defaultValue = node.getProperty ("defaultValue", type == "ScriptLabel" ? juce::var (juce::String()) : juce::var (0.0));

                // The type and id have already gone in through addComponent(); the other
                // properties are copied as they stand. A name that occurs twice in the tree ends
                // up as one component, with the later node's properties over the earlier ones.
                if (auto* c = addComponent (type, name, defaultValue, (bool) node.getProperty ("saveInPreset", true)))
                    for (int i = 0; i < node.getNumProperties(); ++i)
                        if (const auto id = node.getPropertyName (i); id != juce::Identifier ("type") && id != juce::Identifier ("id"))
                            c->setProperty (id, node[id]);
            }

            // Children are visited even when their parent had an invalid name, and after the
            // parent, so a newly made parent comes before its children in the list.
            addFrom (node);
        }
    };

    addFrom (propertyTree);
    return numNodes;
}

juce::ValueTree Content::exportAsValueTree() const
{
    using namespace contentIds;

    juce::ValueTree v (contentIds::Content);
    const auto list = getComponentsSnapshot();

    for (auto& c : list)
    {
        // The restore makes the same test, so an unsaved control keeps its current value there
        // instead of being reset for want of an entry.
        if (! c->saveInPreset())
            continue;

        juce::ValueTree child (Control);
        child.setProperty (type, c->getType().toString(), nullptr);
        child.setProperty (id, c->getName().toString(), nullptr);

        auto currentValue = c->getValue();

        // Objects and arrays keep their structure through the "JSON" prefix.
        if (currentValue.isObject() || currentValue.isArray())
            currentValue = "JSON" + juce::JSON::toString (currentValue, true);

        child.setProperty (contentIds::value, currentValue, nullptr);
        v.addChild (child, -1, nullptr);
    }

    return v;
}

void Content::restoreControlValuesFromTree (const juce::ValueTree& contentTree)
{
    using namespace contentIds;

    auto* processor = getScriptProcessor();
    // Control callbacks run inside the loop below, so it works on a snapshot: a change to the list
    // during a callback neither upsets the loop nor frees a component in use.
    const auto list = getComponentsSnapshot();
    auto* mc = processor != nullptr ? processor->getMainControllerOfContent() : nullptr;
    const auto macroOptions = list.empty() ? juce::StringArray() : ScriptComponent::getMacroOptions (mc);

    for (int k = 0; k < (int) list.size(); ++k)
    {
        auto* c = list[(size_t) k].get();

        if (! c->saveInPreset())
            continue;

        // Matched by name, not position, so a tree still fits after controls were added or
        // reordered.
        const auto child = contentTree.getChildWithProperty (id, c->getName().toString());
        juce::var v;

        if (child.isValid() && child.hasProperty (value))
        {
            v = ScriptComponent::convertStoredValue (child[value], c->isLabel());
        }
        else
        {
            // A control without a stored value goes to its default instead of keeping the value
            // from before the restore. The default then takes the same path as a stored value,
            // callback included.
            c->resetValueToDefault();
            v = c->getValue();
        }

        if (processor == nullptr)
        {
            // Without a processor the value is just stored: there is no callback to run and no
            // macro slot to set.
            c->setValue (v);
            continue;
        }

        // These values would be lost in the float that applyControlValue() takes, so they are set
        // directly and the callback is called here. Numbers and booleans take the other branch,
        // true becoming 1.0.
        if (c->isLabel() || v.isObject() || v.isArray() || v.isString() || v.isVoid())
        {
            c->setValue (v);
            processor->controlCallback (c, v);
        }
        else
        {
            // The index counts the unsaved controls too, since the loop steps k past them;
            // numbering just the saved ones would address the wrong control.
            processor->applyControlValue (k, (float) (double) v);
        }

        // A control assigned to a macro slot sets it to its value within its range.
        if (const auto j = macroOptions.indexOf (c->getProperty ("macroControl").toString()); j >= 1)
        {
            const auto lo = (double) c->getProperty ("min");
            const auto hi = (double) c->getProperty ("max");
            const auto x = (double) c->getValue();
            // With min 0, max 10 and a value of 2.5 this gives 0.25, which the slot receives as
            // 31.75. An empty or reversed range gives 0 and avoids a division by zero.
            const auto normalised = hi > lo ? juce::jlimit (0.0, 1.0, (x - lo) / (hi - lo)) : 0.0;
            // The first option does not stand for a slot, so option 1 is slot 0. A name that is
            // not among the options gives -1 and never gets here.
            processor->setMacroSlotValue (j - 1, (float) (normalised * 127.0));
        }
    }
}

} // namespace kobu
