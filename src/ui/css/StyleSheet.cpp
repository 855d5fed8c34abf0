#include "ui/css/StyleSheet.h"

#include "ui/css/Animator.h"
#include "ui/css/ExpressionParser.h"
#include "ui/css/PropertyNames.h"
#include "ui/css/TransitionEvaluator.h"

#include "identifiers/StaticTypefaces.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

/*  A style sheet's properties: its variables, merging, the values for a state, and its font and
    text. What it paints is in StyleSheetPaint.cpp, where it puts things in StyleSheetLayout.cpp,
    and how it sets up the built-in widgets in StyleSheetWidgets.cpp.
*/

namespace kobu::simple_css
{

namespace styleSheetHelpers
{
    /** How often references inside a text are replaced before the substitution gives up, and
        how long the text may grow: a variable whose value refers to itself would otherwise
        be substituted for ever.
    */
    constexpr int maxSubstitutionPasses = 32;
    constexpr int maxSubstitutedLength = 1 << 16;

    bool isSingleBit (int mask) noexcept
    {
        return mask != 0 && (mask & (mask - 1)) == 0;
    }

    const juce::Identifier* toIdentifier (const juce::String& name, juce::Identifier& storage)
    {
        if (name.isEmpty())
            return nullptr;

        storage = juce::Identifier (name);
        return &storage;
    }

    juce::String getVariable (const juce::DynamicObject& variables, const juce::String& name)
    {
        juce::Identifier id;

        if (auto* i = toIdentifier (name, id))
            return variables.getProperty (*i).toString();

        return {};
    }

    /** The property of the name in a list, or null. Names are mostly pooled texts: the same
        text is then the same pointer. The loop walks the list by pointer, as unoptimised
        builds (the sanitizer legs) make a call of every iterator step.
    */
    Property* findByName (std::vector<Property>& list, const juce::String& name)
    {
        const auto* wanted = name.toRawUTF8();
        auto* p = list.data();

        for (auto* end = p + list.size(); p != end; ++p)
            if (p->name.toRawUTF8() == wanted || p->name == name)
                return p;

        return nullptr;
    }

    bool isVerticalProperty (const juce::String& name)
    {
        return name.contains ("top") || name.contains ("bottom") || name == "font-size" || name == "height";
    }
} // namespace styleSheetHelpers

StyleSheet::StyleSheet (const ComplexSelector::List& complexSelectors)
    : selectors (complexSelectors)
{
}

StyleSheet::~StyleSheet() = default;

StyleSheet::Ptr StyleSheet::createCopy (const ComplexSelector::List& newSelectors) const
{
    Ptr copy (new StyleSheet (*this));
    copy->selectors = newSelectors;
    copy->gradientCache.clear();

    if (varProperties != nullptr)
        copy->varProperties = varProperties->clone();

    return copy;
}

//==============================================================================
void StyleSheet::setPropertyVariable (const juce::Identifier& name, const juce::String& value)
{
    if (varProperties == nullptr)
        varProperties = new juce::DynamicObject();

    varProperties->setProperty (name, value);
}

juce::String StyleSheet::getPropertyVariable (const juce::Identifier& name) const
{
    return varProperties != nullptr ? varProperties->getProperty (name).toString() : juce::String();
}

//==============================================================================
void StyleSheet::copyPropertiesFrom (Ptr other, bool overwrite, const juce::StringArray& names)
{
    // A sheet merged into itself would change nothing (and its lists would grow while they are read).
    if (other == nullptr || other.get() == this)
        return;

    if (other->varProperties != nullptr)
    {
        if (varProperties == nullptr)
            varProperties = new juce::DynamicObject();

        for (const auto& nv : other->varProperties->getProperties())
            varProperties->setProperty (nv.name, nv.value);
    }

    for (int t = 0; t < numPseudoElementTypes; ++t)
    {
        auto& target = properties[(size_t) t];

        for (const auto& p : other->properties[(size_t) t])
        {
            if (p.values.empty())
                continue;

            if (p.name == "all")
            {
                const auto& content = p.values.front().second;

                for (auto& q : target)
                    for (auto& entry : q.values)
                        entry.second = content;

                continue;
            }

            if (! names.isEmpty() && ! names.contains (p.name))
                continue;

            for (const auto& [mask, value] : p.values)
            {
                auto* q = styleSheetHelpers::findByName (target, p.name);

                if (q == nullptr)
                {
                    target.push_back (p);
                    continue;
                }

                bool found = false;

                for (auto& entry : q->values)
                {
                    if (entry.first != mask)
                        continue;

                    found = true;

                    if (overwrite && value.importance >= entry.second.importance)
                        entry.second = value;
                }

                if (! found)
                    q->values.emplace_back (mask, value);
            }
        }
    }

    forEachProperty ([] (PseudoElementType, Property& p)
    {
        auto byMask = [] (const auto& a, const auto& b) { return a.first < b.first; };

        if (! std::is_sorted (p.values.begin(), p.values.end(), byMask))
            std::stable_sort (p.values.begin(), p.values.end(), byMask);

        return false;
    });
}

void StyleSheet::inheritPropertiesFrom (Ptr other)
{
    if (other != nullptr)
        copyPropertiesFrom (other, true, database->getInheritedProperties());
}

void StyleSheet::forEachProperty (const std::function<bool (PseudoElementType, Property&)>& f)
{
    for (int t = 0; t < numPseudoElementTypes; ++t)
        for (auto& p : properties[(size_t) t])
            if (f ((PseudoElementType) t, p))
                return;
}

//==============================================================================
namespace styleSheetHelpers
{
    /** The value that getValueForState() gives, in place; null where it gives an empty value.
        The getters ask for values millions of times while a page is laid out: they read them
        where they are instead of copying each one with its transition.
    */
    const PropertyValue* findValueForState (const std::vector<std::pair<int, PropertyValue>>& values, int state)
    {
        auto firstPlain = [&values]() -> const PropertyValue*
        {
            for (const auto& [mask, value] : values)
                if (mask == 0)
                    return &value;

            return nullptr;
        };

        if (state == 0)
            return firstPlain();

        for (auto it = values.rbegin(); it != values.rend(); ++it)
        {
            const auto mask = it->first;

            if ((mask & state) != 0 && (mask == state || isSingleBit (mask)))
                return &it->second;
        }

        return firstPlain();
    }

    /** The value for the key's state in the sheet, in place; null when there is none. */
    const PropertyValue* findPropertyValue (const StyleSheet& sheet, const PropertyKey& key)
    {
        if (auto* p = sheet.findProperty (key))
            return findValueForState (p->values, key.state.stateFlag);

        return nullptr;
    }

    bool isSet (const PropertyValue* value)
    {
        return value != nullptr && value->isSet();
    }

    /** True when the sheet has a value set for the key's state. */
    bool hasValue (const StyleSheet& sheet, const PropertyKey& key)
    {
        return isSet (findPropertyValue (sheet, key));
    }
} // namespace styleSheetHelpers

PropertyValue StyleSheet::getValueForState (const std::vector<std::pair<int, PropertyValue>>& values, int state)
{
    if (const auto* value = styleSheetHelpers::findValueForState (values, state))
        return *value;

    return PropertyValue();
}

juce::String StyleSheet::resolveVariables (const PropertyValue& value, const juce::DynamicObject* variables)
{
    using namespace styleSheetHelpers;

    auto text = value.valueAsString;

    if (text.startsWith ("var("))
    {
        if (variables == nullptr)
            return {};

        return getVariable (*variables, text.length() > 7 ? text.substring (6, text.length() - 1) : juce::String());
    }

    if (! text.contains ("var("))
        return text;

    if (variables == nullptr)
        return {};

    static const juce::String reference ("var(--");

    for (int pass = 0; pass < maxSubstitutionPasses && text.contains (reference); ++pass)
    {
        const auto rest = text.fromFirstOccurrenceOf (reference, false, false);

        if (! rest.containsChar (')'))
            break;

        const auto name = rest.upToFirstOccurrenceOf (")", false, false);
        const auto replaced = text.replace (reference + name + ")", getVariable (*variables, name));

        if (replaced == text || replaced.length() > maxSubstitutedLength)
            break;

        text = replaced;
    }

    return text;
}

const Property* StyleSheet::findProperty (const PropertyKey& key) const
{
    const auto element = (int) key.state.element;

    if (element < 0 || element >= numPseudoElementTypes)
        return nullptr;

    // The names are mostly pooled texts: the same text is the same pointer, and most others
    // differ in their first byte, which is checked before the texts are compared.
    // The loop walks the list by pointer: unoptimised builds (the sanitizer legs) make a call
    // of every iterator step, and this loop runs for nearly every property that is read.
    const auto* wanted = key.name.toRawUTF8();
    const auto& list = properties[(size_t) element];
    const auto* p = list.data();

    for (const auto* end = p + list.size(); p != end; ++p)
    {
        const auto* name = p->name.toRawUTF8();

        if (name == wanted)
            return p;

        if (*name == *wanted && p->name == key.name)
            return p;
    }

    return nullptr;
}

PropertyValue StyleSheet::getPropertyValue (const PropertyKey& key) const
{
    if (const auto* value = styleSheetHelpers::findPropertyValue (*this, key))
        return *value;

    return {};
}

juce::String StyleSheet::getPropertyValueString (const PropertyKey& key) const
{
    if (auto* p = findProperty (key))
    {
        if (const auto* value = styleSheetHelpers::findValueForState (p->values, key.state.stateFlag))
            return resolveVariables (*value, varProperties.get());

        return resolveVariables (PropertyValue(), varProperties.get());
    }

    return {};
}

int StyleSheet::getKeywordIndex (const PropertyKey& key, int defaultIndex) const
{
    const auto* value = styleSheetHelpers::findPropertyValue (*this, key);

    if (! styleSheetHelpers::isSet (value))
        return defaultIndex;

    const auto index = database->getKeywordsForProperty (key.name).indexOf (resolveVariables (*value, varProperties.get()));
    return index >= 0 ? index : defaultIndex;
}

float StyleSheet::getPixelValue (juce::Rectangle<float> area, const PropertyKey& key, float defaultValue) const
{
    auto toPixels = [this, &key, area] (const juce::String& text)
    {
        if (text == "auto")
            return -1.0f;

        ExpressionContext context;
        context.useWidth = ! styleSheetHelpers::isVerticalProperty (key.name);
        context.area = area;
        context.fontSize = defaultFontSize;
        return ExpressionParser::evaluate (text, context);
    };

    if (const auto transition = getTransitionValue (key); transition.active)
    {
        return TransitionEvaluator<float> (*this, key, transition, toPixels, interpolateFloat,
                                           [] (const float& v) { return juce::String ((double) v); })
            .evaluate();
    }

    const auto* value = styleSheetHelpers::findPropertyValue (*this, key);

    if (! styleSheetHelpers::isSet (value))
        return defaultValue;

    return toPixels (resolveVariables (*value, varProperties.get()));
}

TransitionValue StyleSheet::getTransitionValue (const PropertyKey& key) const
{
    TransitionValue result;

    if (animator == nullptr || animator->items.isEmpty())
        return result;

    for (auto* item : animator->items)
    {
        if (item->target != animator->currentTarget || item->css.get() != this
            || item->startKey.name != key.name || item->startKey.state.element != key.state.element)
            continue;

        result.startValue = item->intermediateValue.isNotEmpty() ? item->intermediateValue
                                                                 : getPropertyValueString (item->startKey);
        result.endValue = getPropertyValueString (item->endKey);

        if (result.startValue == result.endValue)
            continue;

        result.progress = item->transition.timingFunction ? item->transition.timingFunction (item->progress)
                                                          : item->progress;
        result.active = true;
        break;
    }

    return result;
}

//==============================================================================
juce::Font StyleSheet::getFont (PseudoState state, juce::Rectangle<float> area) const
{
    auto family = getPropertyValueString ({ PropertyNames::fontFamily, state });

    if (family.isEmpty() || family == "sans-serif")
        family = StaticTypefaces::getRegular()->getName();
    else if (family == "monospace")
        family = juce::Font::getDefaultMonospacedFontName();

    const auto size = getPixelValue (area, { PropertyNames::fontSize, state }, defaultFontSize);
    const auto bold = getKeywordIndex ({ PropertyNames::fontWeight, state }, 1) > 3;
    const auto italic = getKeywordIndex ({ PropertyNames::fontStyle, state }, 0) != 0;
    const auto flags = (bold ? juce::Font::bold : 0) | (italic ? juce::Font::italic : 0);

    auto font = [&]
    {
        for (const auto& [name, customFont] : customFonts)
        {
            if (name == family)
            {
                auto f = customFont.withHeight (size);

                if (f.getStyleFlags() == flags)
                    return f;

                // Another style is looked up by family name and style. A face loaded from a
                // file or a dialog's asset is in no font list, so that look-up gives the
                // system's fallback font: the style is taken only where it finds a face of
                // the same family, else the named face is drawn in its own style.
                auto styled = f;
                styled.setStyleFlags (flags);

                const auto own = f.getTypefacePtr();
                const auto found = styled.getTypefacePtr();

                if (own == nullptr || (found != nullptr && found->getName() == own->getName()))
                    return styled;

                return f;
            }
        }

        // A typeface made from memory is not found by its family name on this platform, so
        // the embedded faces are handed to the font directly.
        if (auto typeface = StaticTypefaces::findByFamilyName (family, bold))
        {
            auto f = juce::Font (typeface).withHeight (size);

            if (italic)
                f.setItalic (true);

            return f;
        }

        return juce::Font (family, size, flags);
    }();

    if (const auto* stretch = styleSheetHelpers::findPropertyValue (*this, { PropertyNames::fontStretch, state });
        styleSheetHelpers::isSet (stretch))
    {
        ExpressionContext context;
        context.useWidth = false;
        context.area = { 0.0f, 0.0f, 1.0f, 1.0f };
        context.fontSize = 1.0f;
        font.setHorizontalScale (ExpressionParser::evaluate (resolveVariables (*stretch, varProperties.get()), context));
    }

    if (const auto* spacing = styleSheetHelpers::findPropertyValue (*this, { PropertyNames::letterSpacing, state });
        styleSheetHelpers::isSet (spacing))
    {
        const auto text = resolveVariables (*spacing, varProperties.get());

        if (text != "normal" && size > 0.0f)
        {
            ExpressionContext context;
            context.useWidth = false;
            context.area = { 0.0f, 0.0f, size, size };
            context.fontSize = size;
            font.setExtraKerningFactor (ExpressionParser::evaluate (text, context) / size);
        }
    }

    return font;
}

juce::String StyleSheet::getText (const juce::String& text, PseudoState state) const
{
    const PropertyKey contentKey (PropertyNames::content, state);
    const auto shown = styleSheetHelpers::hasValue (*this, contentKey) ? getPropertyValueString (contentKey) : text;

    if (shown.isEmpty())
        return shown;

    if (styleSheetHelpers::hasValue (*this, { PropertyNames::textTransform, state }))
    {
        const auto transform = getPropertyValueString ({ PropertyNames::textTransform, state });

        if (transform == "uppercase")
            return shown.toUpperCase();

        if (transform == "lowercase")
            return shown.toLowerCase();
    }

    return shown;
}

juce::Justification StyleSheet::getJustification (PseudoState state, int defaultJustification) const
{
    auto horizontal = defaultJustification;

    if (styleSheetHelpers::hasValue (*this, { PropertyNames::textAlign, state }))
    {
        const auto align = getPropertyValueString ({ PropertyNames::textAlign, state });

        if (align == "start" || align == "left")
            horizontal = juce::Justification::left;
        else if (align == "end" || align == "right")
            horizontal = juce::Justification::right;
        else if (align == "center")
            horizontal = juce::Justification::horizontallyCentred;
    }

    auto vertical = (int) juce::Justification::verticallyCentred;

    if (styleSheetHelpers::hasValue (*this, { PropertyNames::verticalAlign, state }))
    {
        const auto align = getPropertyValueString ({ PropertyNames::verticalAlign, state });

        if (align == "top" || align == "text-top")
            vertical = juce::Justification::top;
        else if (align == "bottom" || align == "text-bottom")
            vertical = juce::Justification::bottom;
    }

    return juce::Justification (horizontal | vertical);
}

} // namespace kobu::simple_css
