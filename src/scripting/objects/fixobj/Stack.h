#pragma once

#include "scripting/objects/fixobj/Array.h"

namespace juce { class Component; }

namespace kobu { class PooledUIUpdater; }

namespace kobu::fixobj
{

/** A fixed-layout array whose first `position` elements are in use, made by a factory's
    "createStack".

    "insert" copies a record into the first free element (false when the stack is full or an
    equal record is in it already), "remove" (the element equal to a record), "removeElement"
    (the element at a position: the last element in use fills its place, and the last one goes
    back to its defaults), "set" (a record over the equal one in use, else into the first free
    element), "isEmpty", "clearQuick" (no element in use, the data kept), "clear" (every
    element back to its defaults and none in use); "size", "indexOf", "contains" and "sort"
    cover the elements in use. A stack of n slots holds n records; a full stack refuses
    more, and a stack of no slots holds none. Its JSON text lists the elements in use; the
    watch table lists every element. Nothing here allocates.
*/
class Stack : public Array
{
public:
    Stack (ProcessorWithScriptingContent* processor, int numElements);
    ~Stack() override;

    /** Copies a record into the first free element; false when it is no record, an equal one
        is in use already or every element is in use.
    */
    bool insert (const juce::var& value);

    /** Removes the element in use that compares equal to the record; false when none does. */
    bool remove (const juce::var& value);

    /** Removes the element in use at the position: the last element in use is copied into
        it and then reset to its defaults. False for a position that is not in use.
    */
    bool removeElement (int index);

    /** Copies the record over the element in use that compares equal to it, or else into the
        first free element (nothing when the stack is full). An empty stack counts position 0
        as in use whatever the value.
    */
    void set (const juce::var& value);

    /** No element in use; the data stays. */
    void clearQuick() noexcept                              { position = 0; }

    void clear() override;
    int size() const override                               { return position; }

    juce::Identifier getObjectName() const override;

    //==============================================================================
    /** The live table of a stack's elements (a component of the interface side, ui/). */
    class Viewer;

    /** Makes a viewer of a stack, ticked by the updater. */
    using ViewerCreator = juce::Component* (*) (Stack&, PooledUIUpdater*);

    /** Installs the creator of the viewer. Defined on the interface side (ui/StackViewer.cpp),
        which the engine does not include; the product's editor calls it at start-up. Message
        thread.
    */
    static void installViewerCreator();

    /** A new viewer of this stack (owned by the caller), or null while no creator is installed. */
    juce::Component* createViewer (PooledUIUpdater* updater);

    /** The watch table's popup: a viewer ticked by the main controller's pooled updater (no
        updater when the stack belongs to no script processor).
    */
    juce::Component* createPopupComponent (const juce::MouseEvent& event, juce::Component* component) override;

    /** Sets the creator that createViewer() uses (null: none). */
    static void setViewerCreator (ViewerCreator newCreator) noexcept;

    /** The number of elements in use, counted from element 0. */
    int position = 0;

private:
    JUCE_DECLARE_NON_COPYABLE (Stack)
};

} // namespace kobu::fixobj
