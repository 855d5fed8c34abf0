/*
 * Keeps the elements in use packed at the front of a fixed number of slots, with position serving
 * both as their count and as the index of the next free slot. The constructor binds script method
 * names to lambdas that cast the receiver back to Stack and forward to the member functions. Those
 * find records through the inherited indexOf and copy data between slots, so a removal moves
 * values and not slot objects. Viewers come from one process-wide creator pointer, which has to be
 * installed before createViewer can return a component.
 */
#include "scripting/objects/fixobj/Stack.h"

#include "frontend/controller/MainController.h"
#include "scripting/processors/JavascriptProcessor.h"

#include <atomic>

namespace kobu::fixobj
{

namespace
{
    std::atomic<Stack::ViewerCreator>& stackViewerCreator() noexcept
    {
        // Built on first use, so the pointer is ready even for a caller that runs during static
        // initialisation.
        static std::atomic<Stack::ViewerCreator> creator { nullptr };
        return creator;
    }
}

Stack::Stack (ProcessorWithScriptingContent* processor, int numElementsToUse)
    : Array (processor, numElementsToUse)
{
    registerMethod1 ("insert", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        auto* s = dynamic_cast<Stack*> (o);
        return s != nullptr && s->insert (v);
    });

    registerMethod0 ("isEmpty", [] (ApiClass* o) -> juce::var
    {
        auto* s = dynamic_cast<Stack*> (o);
        return s == nullptr || s->position == 0;
    });

    registerMethod1 ("remove", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        auto* s = dynamic_cast<Stack*> (o);
        return s != nullptr && s->remove (v);
    });

    registerMethod1 ("removeElement", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        auto* s = dynamic_cast<Stack*> (o);
        return s != nullptr && s->removeElement ((int) v);
    });

    registerMethod1 ("set", [] (ApiClass* o, const juce::var& v) -> juce::var
    {
        if (auto* s = dynamic_cast<Stack*> (o))
            s->set (v);

        return juce::var::undefined();
    });

    registerMethod0 ("clearQuick", [] (ApiClass* o) -> juce::var
    {
        if (auto* s = dynamic_cast<Stack*> (o))
            s->clearQuick();

        return juce::var::undefined();
    });
}

Stack::~Stack() = default;

bool Stack::insert (const juce::var& value)
{
    auto* source = dynamic_cast<ObjectReference*> (value.getObject());

    // A record of another layout (or an unbound one) would not be copied: it is refused.
    if (source == nullptr || ! source->isValid() || source->layoutHash != layoutHash
        || position >= elements.size() || indexOf (value) != -1)
        return false;

    // The slot is already bound to its own bytes, so this copies values: later changes to the
    // script's record do not reach the stack.
    elements.getObjectPointerUnchecked (position)->copyFrom (*source);
    ++position;
    return true;
}

bool Stack::remove (const juce::var& value)
{
    const auto i = indexOf (value);
    return i != -1 && removeElement (i);
}

// Order is not kept. With position 3, removing index 0 lowers position to 2, copies element 2 over
// element 0 and resets element 2.
bool Stack::removeElement (int index)
{
    // As unsigned, a negative index becomes a huge number, so one comparison refuses both ends.
    // The second test keeps the unchecked access below inside the slots, as position is a public
    // field.
    if ((unsigned int) index >= (unsigned int) position || position > elements.size())
        return false;

    --position;
    auto* last = elements.getObjectPointerUnchecked (position);

    // After the decrement, equality means the last used element is the one being removed, and
    // there is nothing to move.
    if (index != position)
        elements.getObjectPointerUnchecked (index)->copyFrom (*last);

    last->resetToDefaults();
    return true;
}

void Stack::set (const juce::var& value)
{
    // A stack without slots has no element to write.
    if (elements.isEmpty())
        return;

    if (position == 0)
    {
        position = 1;
        assign (0, value);
        return;
    }

    // With 4 slots, 2 in use and no equal record, the value goes to slot 2 and position becomes 3.
    const auto i = indexOf (value);

    if (i >= 0)
    {
        assign (i, value);
        return;
    }

    if (position >= elements.size())
        return;

    assign (position, value);
    ++position;
}

void Stack::clear()
{
    Array::clear();
    position = 0;
}

void Stack::setViewerCreator (ViewerCreator newCreator) noexcept
{
    stackViewerCreator().store (newCreator);
}

juce::Component* Stack::createViewer (PooledUIUpdater* updater)
{
    if (auto creator = stackViewerCreator().load())
        return creator (*this, updater);

    return nullptr;
}

juce::Component* Stack::createPopupComponent (const juce::MouseEvent&, juce::Component*)
{
    PooledUIUpdater* updater = nullptr;

    if (auto* p = getScriptProcessor())
        if (auto* mc = p->getMainControllerOfContent())
            updater = mc->getGlobalUIUpdater();

    return createViewer (updater);
}

juce::Identifier Stack::getObjectName() const
{
    static const juce::Identifier name ("FixObjectStack");
    return name;
}

} // namespace kobu::fixobj
