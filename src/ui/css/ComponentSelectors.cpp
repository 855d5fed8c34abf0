/*
 * Stores a component's CSS type, classes, id and style text in its properties and reads them back
 * as the selectors that style sheets are matched against. A change of type, classes or style text
 * ends in refreshComponentStyle(), which clears the component's cache in the nearest root's
 * collection. On the reading side, getSelectorsFromComponent() joins the type, found from a
 * property or the C++ class, with the classes and the id. A scrolling container is replaced by its
 * content on the way.
 */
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
    /** What decides the type selector of a component of one class: a fixed element type, or
        something that the instance itself carries.
    */
    struct TypeRule
    {
        enum class Kind { builtIn, textDisplay, viewport, container };

        Kind kind = Kind::builtIn;
        ElementType type = ElementType::Panel;
    };

    // The first cast that succeeds decides, so the order matters for a class that fits several: a
    // juce::Button that is also a SimpleTextDisplay counts as a button. A class that fits none
    // gets the default rule, a panel.
    TypeRule findTypeRule (juce::Component& c)
    {
        using Kind = TypeRule::Kind;

        if (dynamic_cast<juce::Button*> (&c) != nullptr)                           return { Kind::builtIn, ElementType::Button };
        if (dynamic_cast<FlexboxComponent::SimpleTextDisplay*> (&c) != nullptr)    return { Kind::textDisplay };
        if (dynamic_cast<juce::ComboBox*> (&c) != nullptr)                         return { Kind::builtIn, ElementType::Select };
        if (dynamic_cast<FlexboxViewport*> (&c) != nullptr)                        return { Kind::viewport };
        if (dynamic_cast<FlexboxComponent*> (&c) != nullptr)                       return { Kind::container };
        if (dynamic_cast<juce::TextEditor*> (&c) != nullptr)                       return { Kind::builtIn, ElementType::TextInput };
        if (dynamic_cast<juce::TableListBox*> (&c) != nullptr)                     return { Kind::builtIn, ElementType::Table };
        if (dynamic_cast<juce::TableHeaderComponent*> (&c) != nullptr)             return { Kind::builtIn, ElementType::TableHeader };
        if (dynamic_cast<juce::ProgressBar*> (&c) != nullptr)                      return { Kind::builtIn, ElementType::Progress };
        if (dynamic_cast<juce::ScrollBar*> (&c) != nullptr)                        return { Kind::builtIn, ElementType::Scrollbar };
        if (dynamic_cast<juce::Label*> (&c) != nullptr)                            return { Kind::builtIn, ElementType::Label };

        return {};
    }

    /** The rule depends on the component's class alone, so the casts run once per class (per
        thread: style lookups run on the message thread, but any thread may make a component).
    */
    TypeRule getTypeRule (juce::Component& c)
    {
        thread_local std::unordered_map<std::type_index, TypeRule> rules;

        // typeid of a reference gives the object's most derived class, so a subclass has an entry
        // of its own and never takes over the rule of its base.
        const std::type_index type (typeid (c));

        if (const auto found = rules.find (type); found != rules.end())
            return found->second;

        return rules.emplace (type, findTypeRule (c)).first->second;
    }

    /** The type selector of a component without a custom type. A scrolling container has none
        of its own: the container it scrolls stands for it, custom type included.
    */
    Selector getTypeSelector (juce::Component* c)
    {
        for (;;)
        {
            // A custom type goes before anything the class says. It is looked up again in each
            // round, so one set on the scrolling container wins over one set on its content.
            if (const auto* customType = c->getProperties().getVarPointer (ComponentPropertyIds::customType))
                return Selector (customType->toString());

            const auto rule = getTypeRule (*c);

            switch (rule.kind)
            {
                case TypeRule::Kind::textDisplay:
                    // The static casts in this switch rely on getTypeRule(): the kind was found by
                    // a dynamic cast on an object of the same class.
                    return Selector (static_cast<FlexboxComponent::SimpleTextDisplay*> (c)->elementType);

                case TypeRule::Kind::viewport:
                    c = &static_cast<FlexboxViewport*> (c)->content;
                    // Continues the outer loop, so the content goes through the custom type and
                    // the class rule like any other component.
                    continue;

                case TypeRule::Kind::container:
                {
                    const auto& s = static_cast<FlexboxComponent*> (c)->selector;
                    // A container's own selector may also be a class or an id; only a type
                    // selector is taken here, otherwise the container counts as a panel.
                    return s.type == SelectorType::Type ? s : Selector (ElementType::Panel);
                }

                case TypeRule::Kind::builtIn:
                default:
                    return Selector (rule.type);
            }
        }
    }

    /** A scrolling container is matched by the id and classes of the container it scrolls. */
    juce::Component* skipViewports (juce::Component* c)
    {
        // The loop also passes through a scrolling container within another. A null component
        // comes back as null.
        while (auto* v = dynamic_cast<FlexboxViewport*> (c))
            c = &v->content;

        return c;
    }
} // namespace componentSelectorHelpers

void refreshComponentStyle (juce::Component* c)
{
    // Does nothing for a component without a root, so the setters may be used before the component
    // joins a tree.
    if (auto* root = CSSRootComponent::find (c))
        root->css.clearCache (c);
}

void setCustomTypeProperty (juce::Component* c, const Selector& s)
{
    // The selector is kept as text, from which getTypeSelector() builds it again.
    c->getProperties().set (ComponentPropertyIds::customType, s.toString());
    refreshComponentStyle (c);
}

void setInlineStyle (juce::Component* c, const juce::String& css)
{
    // The first style set stays: a later call changes nothing, even if the stored text is empty.
    // addInlineStyle() extends it.
    if (c->getProperties().contains (ComponentPropertyIds::style))
        return;

    c->getProperties().set (ComponentPropertyIds::style, css);
    refreshComponentStyle (c);
}

void addInlineStyle (juce::Component* c, const juce::String& css)
{
    // The texts are joined as they stand, without a separator, so the earlier one has to end with
    // its semicolon. A property not yet set reads as an empty text.
    c->getProperties().set (ComponentPropertyIds::style, c->getProperties()[ComponentPropertyIds::style].toString() + css);
    refreshComponentStyle (c);
}

void setComponentSelectors (juce::Component* c, const juce::StringArray& selectorTexts)
{
    juce::StringArray texts;

    // Trimming comes before the comparison, so " .a" and ".a" count as one text.
    for (const auto& t : selectorTexts)
        texts.addIfNotAlreadyThere (t.trim());

    texts.removeEmptyStrings (true);

    juce::Array<Selector> classes;
    Selector id;

    for (const auto& t : texts)
    {
        const Selector s (t);

        // Texts that are neither a class nor an id are ignored, and of several ids the last one
        // wins: ".a", "#x", "#y" give the class a and the id y.
        if (s.type == SelectorType::Class)
            classes.add (s);
        else if (s.type == SelectorType::ID)
            id = s;
    }

    // The classes are replaced even when the texts name none, whereas an id already stored stays
    // unless a new one is given.
    setComponentClasses (c, classes, false);

    if (id.name.isNotEmpty())
        c->getProperties().set (ComponentPropertyIds::id, id.name);
}

void setComponentClasses (juce::Component* c, const juce::Array<Selector>& classes, bool append)
{
    // The names are collected in a new array, and duplicates are not filtered: appending a class
    // that is already there lists it twice.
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

    // No id gives a default selector, which getSelectorsFromComponent() recognises by its type
    // None and leaves out.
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

    // A string value is one class as a whole, not split at spaces; several classes need an array,
    // as setComponentClasses() stores them. A property that is not set gives no classes.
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

    // The component is passed on as it is, not its content: the type lookup must see a custom type
    // on the scrolling container itself, while the class and id lookups skip to the content on
    // their own.
    const auto typeSelector = componentSelectorHelpers::getTypeSelector (c);

    if (typeSelector.type != SelectorType::None)
        result.add (typeSelector);

    result.addArray (getClassSelectorsFromComponent (c));

    if (const auto id = getIdSelectorFromComponent (c); id.type != SelectorType::None)
        result.add (id);

    return result;
}

StyleSheet::Ptr getPopupStyleSheet (CSSRootComponent* root, bool forItem)
{
    // There is no component to match, so the sheet is found by the class popup or popup-item
    // alone. The root must not be null.
    return root->css.getForComponentAndSelector (nullptr, Selector (SelectorType::Class, forItem ? "popup-item" : "popup"));
}

juce::String getInlineStyleText (juce::Component* c)
{
    // Reads the property inlineStyle, not the property style that setInlineStyle() and
    // addInlineStyle() write; empty when it is not set.
    return c->getProperties()[ComponentPropertyIds::inlineStyle].toString().trim();
}

} // namespace kobu::simple_css
