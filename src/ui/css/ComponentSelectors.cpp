#include "ui/css/ComponentSelectors.h"

#include "ui/css/CSSRootComponent.h"
#include "ui/css/FlexboxViewport.h"

#include <typeindex>
#include <typeinfo>
#include <unordered_map>

namespace kobu::simple_css
{

namespace componentSelectorHelpers
{
    ElementType findBuiltInElementType (juce::Component& c)
    {
        if (dynamic_cast<juce::Button*> (&c) != nullptr)               return ElementType::Button;
        if (dynamic_cast<juce::ComboBox*> (&c) != nullptr)             return ElementType::Select;
        if (dynamic_cast<juce::TextEditor*> (&c) != nullptr)           return ElementType::TextInput;
        if (dynamic_cast<juce::TableListBox*> (&c) != nullptr)         return ElementType::Table;
        if (dynamic_cast<juce::TableHeaderComponent*> (&c) != nullptr) return ElementType::TableHeader;
        if (dynamic_cast<juce::ProgressBar*> (&c) != nullptr)          return ElementType::Progress;
        if (dynamic_cast<juce::ScrollBar*> (&c) != nullptr)            return ElementType::Scrollbar;
        if (dynamic_cast<juce::Label*> (&c) != nullptr)                return ElementType::Label;

        return ElementType::Panel;
    }

    /** The element type of a component without a custom type: the widget class that it is.
        That depends on its class alone, so the casts run once per class (per thread: style
        lookups run on the message thread, but any thread may make a component).
    */
    ElementType getBuiltInElementType (juce::Component& c)
    {
        thread_local std::unordered_map<std::type_index, ElementType> types;

        const std::type_index type (typeid (c));

        if (const auto found = types.find (type); found != types.end())
            return found->second;

        return types.emplace (type, findBuiltInElementType (c)).first->second;
    }

    /** A scrolling container is matched by the id and classes of the container it scrolls. */
    juce::Component* skipViewports (juce::Component* c)
    {
        while (auto* v = dynamic_cast<FlexboxViewport*> (c))
            c = &v->content;

        return c;
    }
} // namespace componentSelectorHelpers

void refreshComponentStyle (juce::Component* c)
{
    if (auto* root = CSSRootComponent::find (c))
        root->css.clearCache (c);
}

void setCustomTypeProperty (juce::Component* c, const Selector& s)
{
    c->getProperties().set (ComponentPropertyIds::customType, s.toString());
    refreshComponentStyle (c);
}

void setInlineStyle (juce::Component* c, const juce::String& css)
{
    if (c->getProperties().contains (ComponentPropertyIds::style))
        return;

    c->getProperties().set (ComponentPropertyIds::style, css);
    refreshComponentStyle (c);
}

void addInlineStyle (juce::Component* c, const juce::String& css)
{
    c->getProperties().set (ComponentPropertyIds::style, c->getProperties()[ComponentPropertyIds::style].toString() + css);
    refreshComponentStyle (c);
}

void setComponentSelectors (juce::Component* c, const juce::StringArray& selectorTexts)
{
    juce::StringArray texts;

    for (const auto& t : selectorTexts)
        texts.addIfNotAlreadyThere (t.trim());

    texts.removeEmptyStrings (true);

    juce::Array<Selector> classes;
    Selector id;

    for (const auto& t : texts)
    {
        const Selector s (t);

        if (s.type == SelectorType::Class)
            classes.add (s);
        else if (s.type == SelectorType::ID)
            id = s;
    }

    setComponentClasses (c, classes, false);

    if (id.name.isNotEmpty())
        c->getProperties().set (ComponentPropertyIds::id, id.name);
}

void setComponentClasses (juce::Component* c, const juce::Array<Selector>& classes, bool append)
{
    juce::Array<juce::var> names;

    if (append)
        if (const auto* existing = c->getProperties()[ComponentPropertyIds::class_].getArray())
            names.addArray (*existing);

    for (const auto& s : classes)
        names.add (s.toString().substring (1, 1000));

    c->getProperties().set (ComponentPropertyIds::class_, names);
    refreshComponentStyle (c);
}

Selector getIdSelectorFromComponent (juce::Component* c)
{
    c = componentSelectorHelpers::skipViewports (c);
    const auto text = c->getProperties()[ComponentPropertyIds::id].toString();

    if (text.isEmpty())
        return {};

    // The selector pools its name.
    return { SelectorType::ID, text.startsWithChar ('#') ? text.substring (1) : text };
}

juce::Array<Selector> getClassSelectorsFromComponent (juce::Component* c)
{
    juce::Array<Selector> result;
    c = componentSelectorHelpers::skipViewports (c);
    const auto value = c->getProperties()[ComponentPropertyIds::class_];

    // The selector pools its name.
    auto withoutDot = [] (const juce::String& t)
    {
        return t.startsWithChar ('.') ? t.substring (1) : t;
    };

    if (value.isString())
    {
        result.add ({ SelectorType::Class, withoutDot (value.toString()) });
    }
    else if (const auto* array = value.getArray())
    {
        for (const auto& v : *array)
            if (const auto text = v.toString(); text.isNotEmpty())
                result.add ({ SelectorType::Class, withoutDot (text) });
    }

    return result;
}

juce::Array<Selector> getSelectorsFromComponent (juce::Component* c)
{
    juce::Array<Selector> result;

    auto typeSelector = [c]() -> Selector
    {
        if (const auto* customType = c->getProperties().getVarPointer (ComponentPropertyIds::customType))
            return Selector (customType->toString());

        return Selector (componentSelectorHelpers::getBuiltInElementType (*c));
    }();

    if (typeSelector.type != SelectorType::None)
        result.add (typeSelector);

    result.addArray (getClassSelectorsFromComponent (c));

    if (const auto id = getIdSelectorFromComponent (c); id.type != SelectorType::None)
        result.add (id);

    return result;
}

StyleSheet::Ptr getPopupStyleSheet (CSSRootComponent* root, bool forItem)
{
    return root->css.getForComponentAndSelector (nullptr, Selector (SelectorType::Class, forItem ? "popup-item" : "popup"));
}

juce::String getInlineStyleText (juce::Component* c)
{
    return c->getProperties()[ComponentPropertyIds::inlineStyle].toString().trim();
}

} // namespace kobu::simple_css
