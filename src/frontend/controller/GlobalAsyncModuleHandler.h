#pragma once

#include <juce_core/juce_core.h>

#include "frontend/controller/SafeFunctionCall.h"
#include "update/Dispatchable.h"

#include <functional>

namespace kobu
{

class MainController;
class Processor;

/** Finishes the insertion and removal of modules.

    A removed module is never deleted where it was taken out of its chain: removeAsync()
    marks it and its subtree as pending deletion and posts a job to the message thread
    that tells the module's delete listeners, sends its parent a rebuild message and then
    deletes it. Until that job has run the module's memory stays valid. While the main
    controller is being destroyed, all of that happens at once.
*/
class GlobalAsyncModuleHandler
{
public:
    /** The two kinds of pending interface job. */
    enum class What
    {
        ProcessorAdded,
        ProcessorDeleted
    };

    /** A function that changes the module tree for one module. */
    using ProcessorFunction = std::function<SafeFunctionCall::Status (Processor*)>;

    explicit GlobalAsyncModuleHandler (MainController& owner);

    /** Runs the remove function (when given), which detaches the module from the tree, and
        then hands the module to the deferred deletion; the module must not be owned by
        anything else afterwards. A remove function that reports aborted leaves the module
        where it is.

        The remove function runs with the voices killed: at once while no audio runs (or
        while the instance is being destroyed), otherwise on the sample-loading thread.
    */
    void removeAsync (Processor* p, const ProcessorFunction& removeFunction);

    /** Runs the add function, then posts the rebuild message of the module's parent. It
        runs at once on the scripting thread, otherwise as removeAsync() does.
    */
    void addAsync (Processor* p, const ProcessorFunction& addFunction);

    /** Posts the interface side of an addition or a deletion to the message thread. */
    void addPendingUIJob (Processor* p, What what);

private:
    MainController& owner;

    JUCE_DECLARE_NON_COPYABLE (GlobalAsyncModuleHandler)
};

} // namespace kobu
