#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "complexdata/ComplexDataUIBase.h"

#include <atomic>
#include <memory>

namespace kobu
{

/** The component side shared by the editors of complex data: it shows one object, follows
    the object's events and repaints.

    The editor refers to its object weakly: when the object goes, the editor shows nothing and
    draws nothing. Events delivered on the message thread (the pooled updater's ticks) refresh
    at once; events sent synchronously on another thread post one refresh to the message
    thread, which is skipped when the editor is gone by then.

    Derived editors draw the object in paint() and may cache what they draw in
    refreshContent(), which runs on the message thread whenever the object or its content
    changes.
*/
class ComplexDataEditorComponent : public juce::Component,
                                   public ComplexDataUIBase::EditorBase,
                                   public ComplexDataUIUpdaterBase::EventListener
{
public:
    ComplexDataEditorComponent();
    ~ComplexDataEditorComponent() override;

    /** Stops following the previous object, follows the new one and refreshes. */
    void setComplexDataUIBase (ComplexDataUIBase* newData) override;

    void onComplexDataEvent (ComplexDataUIUpdaterBase::EventType type, juce::var value) override;

    /** The object shown, or null (never set, or gone). */
    ComplexDataUIBase* getComplexData() const noexcept     { return data.get(); }

    /** The drawing methods of an editor kind: those of the look-and-feel given with
        setEditorLookAndFeel() when it implements them, else those of the component's
        effective look-and-feel, else the fallback.
    */
    template <class Methods>
    Methods& findMethods (Methods& fallback)
    {
        if (auto* m = dynamic_cast<Methods*> (getEditorLookAndFeel()))
            return *m;

        if (auto* m = dynamic_cast<Methods*> (&getLookAndFeel()))
            return *m;

        return fallback;
    }

    /** The object shown as the editor's own kind, or null. */
    template <class T>
    T* getDataAs() const noexcept                          { return dynamic_cast<T*> (data.get()); }

protected:
    /** For an editor that follows its object through a listener of the object's own kind
        (a table editor is a Table::Listener): the component then does not register with the
        object itself, and the editor calls refreshOnMessageThread() when it should redraw.
    */
    enum class Registration { component, ownListener };
    explicit ComplexDataEditorComponent (Registration r);

    /** Refreshes at once on the message thread; from another thread it posts one refresh. */
    void refreshOnMessageThread();

    /** Rebuilds what the editor caches of its object (the object may be null). Message
        thread; the default caches nothing.
    */
    virtual void refreshContent() {}

private:
    void refresh();

    juce::WeakReference<ComplexDataUIBase> data;
    const Registration registration = Registration::component;
    std::atomic<bool> refreshPosted { false };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ComplexDataEditorComponent)
    JUCE_DECLARE_NON_COPYABLE (ComplexDataEditorComponent)
};

} // namespace kobu
