#pragma once

// A dialog of an instance whose task ignores the request to stop, for the tests of a dialog
// that outlives the window that closed: its task uses the instance until a while after the
// instance began to go, and what it did is kept in a trace that outlives the dialog and the
// instance.

#include "frontend/controller/MainController.h"
#include "support/MessageLoop.h"
#include "ui/widgets/DialogWindowWithBackgroundThread.h"
#include "ui/widgets/ModalBaseWindow.h"

#include <atomic>
#include <functional>

namespace kobu::test
{

/** What the task of an InstanceTaskDialog did; it outlives the dialog and the instance. */
struct InstanceTaskTrace
{
    juce::WaitableEvent started;
    std::atomic<bool> release { false }, returned { false }, deleted { false };
    std::atomic<int> uses { 0 }, usesWhileTheInstanceWent { 0 };
};

/** Uses the main controller of the window it was made for over and over, whatever it is asked,
    until it is released or has used it 20 times while the instance was being deleted (giving
    up after the tests' time-out). The stop time-out is 20 ms.
*/
class InstanceTaskDialog : public DialogWindowWithBackgroundThread
{
public:
    /** useInstance is called on the worker; true counts a use. */
    InstanceTaskDialog (ModalBaseWindow& window, InstanceTaskTrace& t, std::function<bool (MainController&)> useInstance)
        : DialogWindowWithBackgroundThread ("Install", window.getWindowMainController()),
          instance (*window.getWindowMainController()),
          trace (t),
          use (std::move (useInstance))
    {
        addStatusAndButtons (true);
        setStopTimeout (20);
    }

    ~InstanceTaskDialog() override
    {
        stopWorker();
        trace.deleted = true;
    }

    void runTask() override
    {
        trace.started.signal();
        const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) defaultTimeoutMilliseconds;

        while (! trace.release.load() && trace.usesWhileTheInstanceWent.load() < 20
               && juce::Time::getMillisecondCounter() < giveUpAt)
        {
            if (use (instance))
                trace.uses.fetch_add (1);

            if (instance.isBeingDeleted())
                trace.usesWhileTheInstanceWent.fetch_add (1);

            juce::Thread::sleep (1);
        }

        trace.returned = true;
    }

    void taskFinished() override {}

    juce::TextButton* button (const juce::String& name)
    {
        for (auto* c : getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (c); b != nullptr && b->getName() == name)
                return b;

        return nullptr;
    }

private:
    MainController& instance;
    InstanceTaskTrace& trace;
    std::function<bool (MainController&)> use;
};

} // namespace kobu::test
