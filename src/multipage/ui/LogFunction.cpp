/*
 * Binds two native script functions to one State, held by reference: print logs on the calling
 * thread, while setError does its work on the message thread.
 */
#include "multipage/ui/LogFunction.h"

#include "multipage/ui/DialogPageBase.h"
#include "update/PolledAsyncUpdater.h"

namespace kobu::multipage
{

LogFunction::LogFunction (State& s)
    : ApiObject (s)
{
    setMethodWithHelp ("print", [&s] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 1);
        s.log (MessageType::Javascript, args.arguments[0].toString());
        return juce::var::undefined();
    }, "Prints a value to the console.");

    setMethodWithHelp ("setError", [&s] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 2);

        // The ID and message are copied as strings because the call's arguments may be gone when
        // this runs. Every dialog of the state is searched, and one without a matching page is
        // skipped.
        const auto show = [id = args.arguments[0].toString(), message = args.arguments[1].toString()] (State& st)
        {
            st.forEachDialog ([&] (State::DialogHandle& handle)
            {
                if (auto* dialog = dynamic_cast<Dialog*> (&handle))
                {
                    if (auto* p = dialog->findPageBaseForID (id))
                    {
                        dialog->setCurrentErrorPage (p);
                        p->showMessageAsHelp (message);
                    }
                }
            });
        };

        // Pages may be touched on the message thread only. A posted call holds a weak reference,
        // so it does nothing if the State was deleted in the meantime.
        if (juce::MessageManager::existsAndIsCurrentThread())
            show (s);
        else
            PolledAsyncUpdater::callAsyncAfterPoll ([ref = juce::WeakReference<State> (&s), show]
            {
                if (auto* st = ref.get())
                    show (*st);
            });

        return juce::var::undefined();
    }, "Throws an error and displays a popup with the message");
}

} // namespace kobu::multipage
