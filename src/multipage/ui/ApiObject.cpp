#include "multipage/ui/ApiObject.h"

#include "multipage/ui/DialogPageBase.h"
#include "update/PolledAsyncUpdater.h"

namespace kobu::multipage
{

namespace apiObjectHelpers
{
    void visitDialog (Dialog& d, const juce::var& infoObject, const juce::Identifier& id, const ApiObject::ElementFunction& f)
    {
        // Collected first: the function may rebuild the tree that the visit goes through.
        juce::Array<juce::WeakReference<Dialog::PageBase>> matches;

        callRecursivePageBase (&d, [&] (Dialog::PageBase* p)
        {
            const bool sameObject = infoObject.getDynamicObject() != nullptr
                                    && p->infoObject.getDynamicObject() == infoObject.getDynamicObject();

            if (sameObject || (! id.isNull() && p->infoObject["ID"].toString() == id.toString()))
                matches.add (p);

            return false;
        });

        for (auto& m : matches)
            if (auto* p = m.get())
                f (p);
    }
}

ApiObject::ApiObject (State& s)
    : state (s)
{
}

ApiObject::~ApiObject() = default;

void ApiObject::expectArguments (const juce::var::NativeFunctionArgs& args, int expected, const juce::String& message)
{
    if (args.numArguments != expected)
        throw message.isNotEmpty() ? message : "Argument amount mismatch: Expected " + juce::String (expected);
}

void ApiObject::setMethodWithHelp (const juce::Identifier& name, juce::var::NativeFunction f, const juce::String& help)
{
    setMethod (name, std::move (f));
    helpTexts[name] = help;
}

juce::String ApiObject::getHelpText (const juce::Identifier& name) const
{
    const auto it = helpTexts.find (name);
    return it != helpTexts.end() ? it->second : juce::String();
}

void ApiObject::updateWithLambda (const juce::var& infoObject, const juce::Identifier& id, const ElementFunction& f) const
{
    const auto visitAll = [infoObject, id, f] (State& st)
    {
        st.forEachDialog ([&] (State::DialogHandle& handle)
        {
            if (auto* dialog = dynamic_cast<Dialog*> (&handle))
                apiObjectHelpers::visitDialog (*dialog, infoObject, id, f);
        });
    };

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        visitAll (state);
        return;
    }

    // The dialogs and their components belong to the message thread: the visit goes there,
    // and finds nothing when the state is gone by then.
    PolledAsyncUpdater::callAsyncAfterPoll ([s = juce::WeakReference<State> (&state), visitAll]
    {
        if (auto* st = s.get())
            visitAll (*st);
    });
}

void ApiObject::callForEachInfoObject (const InfoPredicate& predicate) const
{
    // The built elements are components: only the message thread may walk them.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    auto* dialog = dynamic_cast<Dialog*> (state.getFirstDialog());

    if (dialog == nullptr)
        return;

    callRecursivePageBase (dialog, [&] (Dialog::PageBase* p) { return predicate (p->infoObject); });
}

bool ApiObject::forEachInfoObjectInTree (const juce::var& description, const InfoPredicate& predicate)
{
    if (predicate (description))
        return true;

    if (auto* list = description.getArray())
    {
        for (const auto& entry : *list)
            if (forEachInfoObjectInTree (entry, predicate))
                return true;

        return false;
    }

    if (auto* children = description["Children"].getArray())
    {
        // A copy: the predicate may not change the list it walks.
        const auto copy = *children;
        bool result = false;

        for (const auto& child : copy)
            if ((result = forEachInfoObjectInTree (child, predicate)))
                break;

        return result;
    }

    return false;
}

} // namespace kobu::multipage
