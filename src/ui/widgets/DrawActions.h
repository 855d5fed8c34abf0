#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kobu
{

/**
    Recorded drawing steps of a script paint routine.

    A paint routine does not paint directly: its graphics object records actions into a
    Handler on the thread that runs the script and ends with flush(), which publishes the
    list. A component that shows the result (a BorderPanel) is told on the message thread and
    paints the last published list through a Handler::Iterator:

    @code
    // script thread
    handler.addDrawAction (new FillAllAction (juce::Colours::black));
    handler.flush();

    // message thread, in paint()
    DrawActions::Handler::Iterator it (&handler);

    while (auto* action = it.getNextAction())
        action->perform (g);
    @endcode

    Recording takes no lock (only the recording thread touches the list being recorded); the
    flush and the painter's snapshot take a spin lock held only for swapping and copying
    references, never while drawing.
*/
namespace DrawActions
{

/** One recorded drawing step. */
class ActionBase : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<ActionBase>;

    ActionBase() = default;
    ~ActionBase() override { masterReference.clear(); }

    virtual void perform (juce::Graphics& g) = 0;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ActionBase)
    JUCE_DECLARE_NON_COPYABLE (ActionBase)
};

/** A step that owns actions of its own and paints them as a group (in a saved graphics
    state, so that what they change of it does not leak out).
*/
class ActionLayer : public ActionBase
{
public:
    void perform (juce::Graphics& g) override;

    void addDrawAction (ActionBase* a)                  { internalActions.add (a); }
    int getNumActions() const noexcept                  { return internalActions.size(); }

private:
    juce::ReferenceCountedArray<ActionBase> internalActions;
};

//==============================================================================
/** The recorder and publisher of one paint routine's actions. */
class Handler : private juce::AsyncUpdater
{
public:
    /** Told on the message thread after each flush. Held by weak reference. */
    class Listener
    {
    public:
        virtual ~Listener()                             { masterReference.clear(); }
        virtual void newPaintActionsAvailable() = 0;

    private:
        JUCE_DECLARE_WEAK_REFERENCEABLE (Listener)
    };

    /** A snapshot of the published list, taken under the lock; painting from it is not
        disturbed by a flush that happens meanwhile.
    */
    class Iterator
    {
    public:
        explicit Iterator (Handler* handler);

        ActionBase* getNextAction() noexcept;
        int getNumActions() const noexcept              { return actions.size(); }

    private:
        juce::ReferenceCountedArray<ActionBase> actions;
        int index = 0;
    };

    Handler() = default;
    ~Handler() override;

    /** Records an action into the open layer, or into the list being recorded. Recording
        thread; no lock.
    */
    void addDrawAction (ActionBase* newAction);

    /** Records the layer and makes it the target of the following actions. */
    void beginLayer (ActionLayer* layer);

    /** Closes the innermost open layer. */
    void endLayer();

    /** Publishes the recorded list, releases the one painted before and empties the layer
        stack (a layer left open stays in the list it was recorded into). The listeners are
        told asynchronously.
    */
    void flush();

    /** Adds a listener unless it is there already (message thread). */
    void addDrawActionListener (Listener* l);
    void removeDrawActionListener (Listener* l);
    int getNumListeners() const noexcept                { return listeners.size(); }

private:
    void handleAsyncUpdate() override;

    juce::Array<juce::WeakReference<Listener>> listeners;
    juce::SpinLock lock;
    juce::ReferenceCountedArray<ActionLayer> layerStack;
    juce::ReferenceCountedArray<ActionBase> currentActions;
    juce::ReferenceCountedArray<ActionBase> nextActions;

    JUCE_DECLARE_WEAK_REFERENCEABLE (Handler)
    JUCE_DECLARE_NON_COPYABLE (Handler)
};

} // namespace DrawActions
} // namespace kobu
