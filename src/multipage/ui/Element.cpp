#include "multipage/ui/Element.h"

#include "multipage/factory/ui/Container.h"
#include "multipage/ui/DialogPageBase.h"
#include "multipage/ui/HtmlParser.h"
#include "ui/css/FlexboxContainer.h"

namespace kobu::multipage
{

namespace elementHelpers
{
    /** The dialog sends its page index again, after the running script call. */
    void sendPageIndex (Dialog& d)
    {
        juce::MessageManager::callAsync ([ref = juce::WeakReference<Dialog> (&d), s = juce::WeakReference<State> (&d.getState())]
        {
            auto* dialog = ref.get();
            auto* state = s.get();

            if (dialog != nullptr && state != nullptr)
            {
                const int index = state->currentPageIndex;
                dialog->pageIndexBroadcaster.sendMessage (juce::sendNotificationSync, index);
            }
        });
    }

    void sendPageIndex (juce::Component* c)
    {
        if (auto* p = dynamic_cast<Dialog::PageBase*> (c))
            sendPageIndex (p->rootDialog);
    }

    juce::Array<juce::var>* getChildren (const juce::var& infoObject)
    {
        return infoObject["Children"].getArray();
    }

    const juce::Identifier& enabledKey()
    {
        static const juce::Identifier id ("Enabled");
        return id;
    }
}

//==============================================================================================
Element::StyleObject::StyleObject (State& s, Element& e)
    : ApiObject (s),
      element (&e)
{
    juce::StringArray tokens;
    tokens.addTokens (e.infoObject["Style"].toString(), ";", "\"");

    for (const auto& t : tokens)
    {
        const auto name = t.upToFirstOccurrenceOf (":", false, false).trim();
        const auto value = t.fromFirstOccurrenceOf (":", false, false).trim();

        if (name.isNotEmpty() && value.isNotEmpty())
            DynamicObject::setProperty (name, value);
    }
}

Element::StyleObject::~StyleObject()
{
    if (dirty)
        update();
}

void Element::StyleObject::setProperty (const juce::Identifier& name, const juce::var& value)
{
    DynamicObject::setProperty (name, value);
    dirty = true;
}

void Element::StyleObject::update()
{
    juce::String css;

    for (const auto& p : getProperties())
        css << p.name.toString() << ":" << p.value.toString() << ";";

    dirty = false;

    if (auto* e = element.get())
    {
        if (auto* info = e->infoObject.getDynamicObject())
            info->setProperty ("Style", css);

        updateWithLambda (e->infoObject, {}, [] (juce::Component* c)
        {
            if (auto* p = dynamic_cast<Dialog::PageBase*> (c))
                p->updateStyleSheetInfo (true);
        });
    }
}

//==============================================================================================
Element::Element (State& s, const juce::var& info)
    : ApiObject (s),
      infoObject (info)
{
    DynamicObject::setProperty ("innerText", infoObject["Text"]);
    DynamicObject::setProperty ("id", infoObject["ID"]);

    const auto idText = infoObject["ID"].toString();
    DynamicObject::setProperty ("value", idText.isNotEmpty() ? state.getGlobalProperty (idText) : juce::var::undefined());

    DynamicObject::setProperty ("style", juce::var (new StyleObject (state, *this)));
    registerMethods();
}

Element::~Element()
{
    // The style object goes first: a changed one writes "Style" while this wrapper exists.
    DynamicObject::setProperty ("style", juce::var::undefined());

    if (needsUpdate)
        updateElement();
}

void Element::writeAsJSON (juce::OutputStream& out, int indentLevel, bool allOnOneLine, int maximumDecimalPlaces)
{
    if (auto* info = infoObject.getDynamicObject())
        info->writeAsJSON (out, indentLevel, allOnOneLine, maximumDecimalPlaces);
    else
        out << juce::JSON::toString (infoObject, allOnOneLine, maximumDecimalPlaces);
}

juce::Identifier Element::getKeyForAttribute (const juce::String& name)
{
    if (name.isEmpty())
        return {};

    const HtmlParser::TagTables tables;
    const auto key = tables.getKey (name);

    if (key.isNull())
        throw "Unknown attribute " + name;

    return key;
}

void Element::setProperty (const juce::Identifier& name, const juce::var& value)
{
    auto* info = infoObject.getDynamicObject();

    if (name == juce::Identifier ("innerText"))
    {
        if (info != nullptr)
            info->setProperty ("Text", value);

        needsUpdate = true;
    }
    else if (name == juce::Identifier ("id"))
    {
        if (info != nullptr)
            info->setProperty ("ID", value);

        needsUpdate = true;
    }
    else if (name == juce::Identifier ("value"))
    {
        const auto idText = infoObject["ID"].toString();

        if (idText.isNotEmpty())
        {
            if (auto* values = state.globalState.getDynamicObject())
            {
                const juce::ScopedLock sl (state.getStateLock());
                values->setProperty (idText, value);
            }

            // The elements that show this value show it and check it again (a failing one is
            // marked). Shown first: an input's check writes what it shows into the state.
            updateWithLambda (infoObject, juce::Identifier (idText), [values = state.globalState] (juce::Component* c)
            {
                if (auto* p = dynamic_cast<Dialog::PageBase*> (c))
                {
                    p->postInit();
                    (void) p->check (values);
                }
            });
        }
    }
    else if (name == juce::Identifier ("innerHTML"))
    {
        if (elementHelpers::getChildren (infoObject) == nullptr)
        {
            setProperty ("innerText", value);
        }
        else
        {
            setInnerHTML (value);
        }
    }

    DynamicObject::setProperty (name, value);
}

void Element::setInnerHTML (const juce::var& value)
{
    juce::XmlDocument document ("<div>" + value.toString() + "</div>");
    const auto xml = document.getDocumentElement();

    // JUCE hands back an element for some truncated texts and only notes the error: both are
    // refused here, so that a half-parsed text never replaces the children.
    if (xml == nullptr || document.getLastParseError().isNotEmpty())
        throw document.getLastParseError().isNotEmpty() ? document.getLastParseError() : juce::String ("malformed HTML");

    HtmlParser::ParseContext context;
    const HtmlParser::TagTables tables;
    const auto converted = HtmlParser::convert (tables, nullptr, context, *xml);

    auto* children = elementHelpers::getChildren (infoObject);
    children->clear();

    if (auto* newChildren = converted["Children"].getArray())
        children->addArray (*newChildren);

    updateWithLambda (infoObject, {}, replaceChildrenInternal);
}

void Element::updateElement()
{
    updateWithLambda (infoObject, {}, [] (juce::Component* c)
    {
        auto* p = dynamic_cast<Dialog::PageBase*> (c);

        if (p == nullptr)
            return;

        auto& dialog = p->rootDialog;
        p->postInit();

        if (dialog.content != nullptr)
            dialog.content->rebuildLayout();

        elementHelpers::sendPageIndex (dialog);
    });
}

void Element::replaceChildrenInternal (juce::Component* c)
{
    auto* container = dynamic_cast<factory::Container*> (c);

    if (container == nullptr)
        return;

    auto& dialog = container->rootDialog;

    {
        const juce::ScopedValueSetter<bool> suspended (dialog.styleRefreshSuspended, true);

        for (int i = container->children.size(); --i >= 0;)
        {
            container->removeFlexItem (*container->children[i]);
            container->children.remove (i);
        }

        // A script of another thread may be changing the list: it is read under the lock that
        // the scripts run under.
        juce::Array<juce::var> entries;

        {
            const juce::ScopedLock sl (dialog.getState().getJavascriptLock());

            if (auto* list = elementHelpers::getChildren (container->infoObject))
                entries = *list;
        }

        for (const auto& entry : entries)
            container->addChildFromDescription (entry, false);
    }

    if (dialog.content != nullptr)
        dialog.content->setCSS (dialog.css);

    elementHelpers::sendPageIndex (container);
}

//==============================================================================================
void Element::registerMethods()
{
    const juce::WeakReference<Element> self (this);

    setMethodWithHelp ("addEventListener", [self] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 2, "addEventListener needs 2 arguments (event type and function)");

        if (auto* e = self.get())
        {
            const auto type = args.arguments[0].toString();
            const auto function = args.arguments[1];

            e->updateWithLambda (e->infoObject, {}, [type, function] (juce::Component* c)
            {
                if (auto* p = dynamic_cast<Dialog::PageBase*> (c))
                    p->eventListeners.add ({ type, function });
            });
        }

        return juce::var::undefined();
    }, "Adds an event listener to the element");

    setMethodWithHelp ("removeEventListener", [self] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 2);

        if (auto* e = self.get())
        {
            const auto type = args.arguments[0].toString();
            const auto function = args.arguments[1];

            e->updateWithLambda (e->infoObject, {}, [type, function] (juce::Component* c)
            {
                if (auto* p = dynamic_cast<Dialog::PageBase*> (c))
                    for (int i = p->eventListeners.size(); --i >= 0;)
                        if (p->eventListeners[i].first == type && p->eventListeners[i].second == function)
                            p->eventListeners.remove (i);
            });
        }

        return juce::var::undefined();
    }, "Removes an event listener to the element");

    setMethodWithHelp ("appendChild", [self] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 1);

        if (auto* e = self.get())
        {
            auto* children = elementHelpers::getChildren (e->infoObject);

            if (children == nullptr)
                throw juce::String ("Can't append to non-container type");

            if (auto* child = dynamic_cast<Element*> (args.arguments[0].getDynamicObject()))
            {
                const auto childInfo = child->infoObject;
                children->add (childInfo);

                e->updateWithLambda (e->infoObject, {}, [childInfo] (juce::Component* c)
                {
                    if (auto* container = dynamic_cast<factory::Container*> (c))
                    {
                        container->addChildFromDescription (childInfo, true);
                        elementHelpers::sendPageIndex (container);
                    }
                });
            }
        }

        return true;
    }, "Appends a child to the element");

    setMethodWithHelp ("replaceChildren", [self] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 1);

        if (auto* e = self.get())
        {
            auto* children = elementHelpers::getChildren (e->infoObject);

            if (children == nullptr)
                throw juce::String ("Can't replace children of non-container type");

            children->clear();

            const auto& arg = args.arguments[0];

            if (auto* list = arg.getArray())
            {
                for (const auto& entry : *list)
                    if (auto* child = dynamic_cast<Element*> (entry.getDynamicObject()))
                        children->add (child->infoObject);
            }
            else if (auto* child = dynamic_cast<Element*> (arg.getDynamicObject()))
            {
                children->add (child->infoObject);
            }

            e->updateWithLambda (e->infoObject, {}, replaceChildrenInternal);
        }

        return true;
    }, "Replaces all children with an array of new elements");

    setMethodWithHelp ("updateElement", [self] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 0);

        if (auto* e = self.get())
            e->updateElement();

        return juce::var::undefined();
    }, "Refreshes the element (call this after you change any property).");

    setMethodWithHelp ("setAttribute", [self] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 2);

        if (auto* e = self.get())
        {
            const auto key = getKeyForAttribute (args.arguments[0].toString());
            const auto value = key == elementHelpers::enabledKey() ? juce::var (! (bool) args.arguments[1]) : args.arguments[1];

            if (auto* info = e->infoObject.getDynamicObject(); info != nullptr && ! key.isNull())
                info->setProperty (key, value);

            e->needsUpdate = true;
        }

        return 0;
    }, "Sets an attribute (using HTML ids)");

    setMethodWithHelp ("getAttribute", [self] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        expectArguments (args, 1);

        if (auto* e = self.get())
        {
            const auto key = getKeyForAttribute (args.arguments[0].toString());

            if (key.isNull())
                return juce::var::undefined();

            if (key == elementHelpers::enabledKey())
            {
                // Without "Enabled" an element is enabled, so it is not disabled either.
                const auto* info = e->infoObject.getDynamicObject();
                return ! (info == nullptr || ! info->hasProperty (key) || (bool) info->getProperty (key));
            }

            return e->infoObject[key];
        }

        return juce::var::undefined();
    }, "Returns an attribute (using HTML ids)");
}

} // namespace kobu::multipage
