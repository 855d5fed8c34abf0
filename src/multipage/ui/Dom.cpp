#include "multipage/ui/Dom.h"

#include "multipage/factory/ui/Action.h"
#include "multipage/ui/DialogPageBase.h"
#include "multipage/ui/Element.h"
#include "multipage/ui/HtmlParser.h"
#include "multipage/ui/LogFunction.h"
#include "update/FileReplacement.h"
#include "update/PolledAsyncUpdater.h"

#include <memory>

namespace kobu::multipage
{

namespace domHelpers
{
    Dialog* getFirstDialog (State& s)
    {
        return dynamic_cast<Dialog*> (s.getFirstDialog());
    }

    /** The expanded absolute path of a script's file argument, or an empty text. */
    juce::String getAbsolutePath (const juce::var& argument, State& s)
    {
        juce::String path;

        if (factory::expandStatePath (argument.toString(), &s, path).failed())
            return {};

        return path.startsWithChar ('/') || path.startsWithChar ('~') ? path : juce::String();
    }
}

void Dom::installScriptObjects (State& state, juce::JavascriptEngine& engine)
{
    engine.registerNativeObject ("Console", new LogFunction (state));
    engine.registerNativeObject ("document", new Dom (state));
}

Dom::Dom (State& s)
    : ApiObject (s)
{
    setMethodWithHelp ("getElementById", [this] (const juce::var::NativeFunctionArgs& args)
    {
        expectArguments (args, 1);
        return getElementById (args.arguments[0].toString());
    }, "Returns the first element that matches the given ID");

    setMethodWithHelp ("getElementByTagName", [this] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 1);
        const auto type = args.arguments[0].toString();
        juce::Array<juce::var> found;

        callForEachInfoObject ([&] (const juce::var& info)
        {
            if (info["Type"].toString() == type)
                found.add (info);

            return false;
        });

        return found;
    }, "Returns an array with all elements that match the given Type.");

    setMethodWithHelp ("getStyleData", [this] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 0);

        // Colours as numbers: the form setStyleData reads back, so that a script can hand
        // the object back after changing one member.
        if (auto* d = domHelpers::getFirstDialog (state))
            return d->getStyleData().toDynamicObject (false);

        return juce::var::undefined();
    }, "Returns the global markdown style data.");

    setMethodWithHelp ("setStyleData", [this] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 1);

        MarkdownLayout::StyleData styleData;
        styleData.fromDynamicObject (args.arguments[0], [this] (const juce::String& name) { return state.loadFont (name); });

        const auto apply = [styleData] (State& st)
        {
            st.forEachDialog ([&] (State::DialogHandle& h)
            {
                if (auto* d = dynamic_cast<Dialog*> (&h))
                    d->setStyleData (styleData);
            });
        };

        if (juce::MessageManager::existsAndIsCurrentThread())
            apply (state);
        else
            PolledAsyncUpdater::callAsyncAfterPoll ([ref = juce::WeakReference<State> (&state), apply]
            {
                if (auto* st = ref.get())
                    apply (*st);
            });

        return juce::var::undefined();
    }, "Sets the global markdown style data");

    setMethodWithHelp ("getClipboardContent", [] (const juce::var::NativeFunctionArgs&) -> juce::var
    {
        return juce::SystemClipboard::getTextFromClipboard();
    }, "Returns the current clipboard content");

    setMethodWithHelp ("copyToClipboard", [] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        if (args.numArguments == 1)
            juce::SystemClipboard::copyTextToClipboard (args.arguments[0].toString());

        return juce::var::undefined();
    }, "Copies the string to the system clipboard");

    setMethodWithHelp ("writeFile", [this] (const juce::var::NativeFunctionArgs& args) { return writeFile (args); },
                       "Writes the string content to the file");

    setMethodWithHelp ("readFile", [this] (const juce::var::NativeFunctionArgs& args) { return readFile (args); },
                       "Loads string content of the file");

    setMethodWithHelp ("navigate", [this] (const juce::var::NativeFunctionArgs& args) { return navigate (args); },
                       "Navigates to the page with the given index");

    setMethodWithHelp ("createElement", [this] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 1);
        const auto tag = args.arguments[0].toString();
        juce::var description;

        // A text that is no XML name is no tag of the table either.
        if (juce::XmlElement::isValidXmlName (tag))
        {
            const juce::XmlElement xml (tag);
            HtmlParser::ParseContext context;
            const HtmlParser::TagTables tables;
            description = HtmlParser::convert (tables, nullptr, context, xml);
        }

        return juce::var (new Element (state, description));
    }, "Creates an element");

    setMethodWithHelp ("callAction", [this] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        if (args.numArguments < 1)
            return juce::var::undefined();

        return callAction (args.arguments[0].toString());
    }, "Calls the action for the given ID");

    setMethodWithHelp ("bindCallback", [this] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 2);

        const auto name = args.arguments[0].toString();
        const auto function = args.arguments[1];

        return juce::var (juce::var::NativeFunction ([ref = juce::WeakReference<State> (&state), name, function] (const juce::var::NativeFunctionArgs& callArgs) -> juce::var
        {
            auto* st = ref.get();

            if (st == nullptr)
                return juce::var::undefined();

            if (st->hasCustomCallback (name))
            {
                juce::var returnValue;
                st->callCustomCallback (name, callArgs, &returnValue);
                return returnValue;
            }

            const juce::ScopedLock sl (st->getJavascriptLock());
            return st->createJavascriptEngine().callFunctionObject (callArgs.thisObject.getDynamicObject(), function, callArgs);
        }));
    }, "Registers an external function");

    setMethodWithHelp ("addEventListener", [this] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 2);
        ensureListenerGroup();

        auto& list = state.eventListeners[state.currentListenerGroup];
        const std::pair<juce::String, juce::var> entry { args.arguments[0].toString(), args.arguments[1] };

        for (const auto& l : list)
            if (l.first == entry.first && l.second == entry.second)
                return juce::var::undefined();

        list.add (entry);
        return juce::var::undefined();
    }, "Adds a event listener to a global event");

    setMethodWithHelp ("removeEventListener", [this] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 2);
        ensureListenerGroup();

        const auto type = args.arguments[0].toString();

        for (auto& group : state.eventListeners)
            for (int i = group.second.size(); --i >= 0;)
                if (group.second[i].first == type && group.second[i].second == args.arguments[1])
                    group.second.remove (i);

        return juce::var::undefined();
    }, "Removes the event listener.");

    setMethodWithHelp ("clearEventListeners", [this] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 1);
        state.currentListenerGroup = args.arguments[0].toString();
        state.eventListeners[state.currentListenerGroup].clear();
        return juce::var::undefined();
    }, "Clears all listeners with the given group ID");
}

void Dom::ensureListenerGroup()
{
    if (state.eventListeners.find (state.currentListenerGroup) == state.eventListeners.end())
        state.eventListeners[state.currentListenerGroup] = {};
}

juce::var Dom::getElementById (const juce::String& id)
{
    for (const auto& cached : elementCache)
        if (auto* e = dynamic_cast<Element*> (cached.getDynamicObject()))
            if (e->infoObject["ID"].toString() == id)
                return cached;

    juce::Array<juce::var> found;

    const auto collect = [&] (const juce::var& info)
    {
        if (info.getDynamicObject() != nullptr && info["ID"].toString() == id)
            found.add (juce::var (new Element (state, info)));

        return false;
    };

    if (auto* dialog = domHelpers::getFirstDialog (state))
    {
        const auto& pages = dialog->getPageDescriptions();

        if (auto* list = pages.getArray(); list != nullptr && juce::isPositiveAndBelow (state.currentPageIndex, list->size()))
            forEachInfoObjectInTree ((*list)[state.currentPageIndex], collect);
        else
            callForEachInfoObject (collect);
    }

    // The elements built from other descriptions with that ID (immediate on the message
    // thread only: the result could not wait for a posted visit).
    if (found.isEmpty() && id.isNotEmpty() && juce::MessageManager::existsAndIsCurrentThread())
    {
        updateWithLambda ({}, juce::Identifier (id), [&found, this] (juce::Component* c)
        {
            if (auto* p = dynamic_cast<Dialog::PageBase*> (c))
                found.add (juce::var (new Element (state, p->infoObject)));
        });
    }

    const auto result = found.isEmpty() ? juce::var::undefined() : found.getFirst();
    elementCache.add (result);
    return result;
}

juce::var Dom::navigate (const juce::var::NativeFunctionArgs& args)
{
    if (args.numArguments < 1)
        return false;

    const auto submit = args.numArguments > 1 ? (bool) args.arguments[1] : true;
    const auto& index = args.arguments[0];
    const auto target = (index.isInt() || index.isInt64()) ? (int) index : 0;
    const auto number = (double) index;

    auto* dialog = domHelpers::getFirstDialog (state);

    if (dialog == nullptr || ! (number >= 0.0 && number < (double) dialog->getPageInfos().size()))
        return false;

    PolledAsyncUpdater::callAsyncAfterPoll ([ref = juce::WeakReference<State> (&state), target, submit]
    {
        auto* st = ref.get();

        if (st == nullptr)
            return;

        st->currentPageIndex = target;

        st->forEachDialog ([&] (State::DialogHandle& h)
        {
            auto* d = dynamic_cast<Dialog*> (&h);

            if (d == nullptr)
                return;

            if (submit)
            {
                // From the page before the target: its check decides whether the move happens.
                st->currentPageIndex = target - 1;
                d->navigate (true);
            }
            else
            {
                d->refreshCurrentPage();
            }
        });
    });

    return true;
}

juce::var Dom::callAction (const juce::String& id)
{
    if (id.isEmpty())
        return juce::var::undefined();

    const auto refused = std::make_shared<bool> (false);
    const bool immediate = juce::MessageManager::existsAndIsCurrentThread();

    updateWithLambda ({}, juce::Identifier (id), [refused, immediate, ref = juce::WeakReference<State> (&state)] (juce::Component* c)
    {
        auto* action = dynamic_cast<factory::Action*> (c);

        if (action != nullptr && action->triggerType == factory::Action::TriggerType::OnCall)
        {
            action->perform();
            return;
        }

        *refused = true;

        // A posted call can no longer fail the script that made it: the log says it.
        if (! immediate)
            if (auto* st = ref.get())
                st->log (MessageType::Javascript, "Only manual actions can be called");
    });

    if (*refused)
        throw juce::String ("Only manual actions can be called");

    return juce::var::undefined();
}

juce::var Dom::writeFile (const juce::var::NativeFunctionArgs& args)
{
    if (args.numArguments != 2)
        return false;

    const auto path = domHelpers::getAbsolutePath (args.arguments[0], state);

    if (path.isEmpty())
        return false;

    state.log (MessageType::FileOperation, "write " + path + " from JS");

    const juce::File target (path);

    if (! target.getParentDirectory().createDirectory())
        return false;

    // Through a temporary file: a failed write leaves the old content in place.
    return FileReplacement::writeText (target, args.arguments[1].toString().replace ("\r\n", "\n"),
                                       FileReplacement::productOptions()).wasOk();
}

juce::var Dom::readFile (const juce::var::NativeFunctionArgs& args)
{
    if (args.numArguments != 1)
        return juce::String();

    const auto path = domHelpers::getAbsolutePath (args.arguments[0], state);

    if (path.isEmpty())
        return juce::String();

    state.log (MessageType::FileOperation, "load " + path + " into JS");
    return juce::File (path).loadFileAsString();
}

} // namespace kobu::multipage
