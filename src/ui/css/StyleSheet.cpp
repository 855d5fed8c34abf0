#include "ui/css/StyleSheet.h"

#include "ui/css/Animator.h"
#include "ui/css/CSSRootComponent.h"
#include "ui/css/FlexboxComponent.h"
#include "ui/css/ShadowParser.h"
#include "ui/css/TransformParser.h"
#include "ui/css/ExpressionParser.h"
#include "ui/css/TransitionEvaluator.h"

#include "complexdata/ComplexDataBase64.h"
#include "identifiers/StaticTypefaces.h"
#include "ui/laf/PathFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstring>
#include <optional>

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

            for (const auto& [mask, value] : p.values)
            {
                if (! names.isEmpty() && ! names.contains (p.name))
                    continue;

                auto q = std::find_if (target.begin(), target.end(), [&p] (const Property& x) { return x.name == p.name; });

                if (q == target.end())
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
PropertyValue StyleSheet::getValueForState (const std::vector<std::pair<int, PropertyValue>>& values, int state)
{
    auto firstPlain = [&values]
    {
        for (const auto& [mask, value] : values)
            if (mask == 0)
                return value;

        return PropertyValue();
    };

    if (state == 0)
        return firstPlain();

    for (auto it = values.rbegin(); it != values.rend(); ++it)
    {
        const auto mask = it->first;

        if ((mask & state) != 0 && (mask == state || styleSheetHelpers::isSingleBit (mask)))
            return it->second;
    }

    return firstPlain();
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

    for (const auto& p : properties[(size_t) element])
        if (p.name == key.name)
            return &p;

    return nullptr;
}

PropertyValue StyleSheet::getPropertyValue (const PropertyKey& key) const
{
    if (auto* p = findProperty (key))
        return getValueForState (p->values, key.state.stateFlag);

    return {};
}

juce::String StyleSheet::getPropertyValueString (const PropertyKey& key) const
{
    if (auto* p = findProperty (key))
        return resolveVariables (getValueForState (p->values, key.state.stateFlag), varProperties.get());

    return {};
}

int StyleSheet::getKeywordIndex (const PropertyKey& key, int defaultIndex) const
{
    const auto value = getPropertyValue (key);

    if (! value.isSet())
        return defaultIndex;

    const auto index = database->getKeywordsForProperty (key.name).indexOf (resolveVariables (value, varProperties.get()));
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

    const auto value = getPropertyValue (key);

    if (! value.isSet())
        return defaultValue;

    return toPixels (resolveVariables (value, varProperties.get()));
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
    auto family = getPropertyValueString ({ "font-family", state });

    if (family.isEmpty() || family == "sans-serif")
        family = StaticTypefaces::getRegular()->getName();
    else if (family == "monospace")
        family = juce::Font::getDefaultMonospacedFontName();

    const auto size = getPixelValue (area, { "font-size", state }, defaultFontSize);
    const auto bold = getKeywordIndex ({ "font-weight", state }, 1) > 3;
    const auto italic = getKeywordIndex ({ "font-style", state }, 0) != 0;
    const auto flags = (bold ? juce::Font::bold : 0) | (italic ? juce::Font::italic : 0);

    auto font = [&]
    {
        for (const auto& [name, customFont] : customFonts)
        {
            if (name == family)
            {
                auto f = customFont.withHeight (size);

                if (f.getStyleFlags() != flags)
                    f.setStyleFlags (flags);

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

    if (const auto stretch = getPropertyValue ({ "font-stretch", state }); stretch.isSet())
    {
        ExpressionContext context;
        context.useWidth = false;
        context.area = { 0.0f, 0.0f, 1.0f, 1.0f };
        context.fontSize = 1.0f;
        font.setHorizontalScale (ExpressionParser::evaluate (resolveVariables (stretch, varProperties.get()), context));
    }

    if (const auto spacing = getPropertyValue ({ "letter-spacing", state }); spacing.isSet())
    {
        const auto text = resolveVariables (spacing, varProperties.get());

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
    const auto shown = getPropertyValue ({ "content", state }).isSet() ? getPropertyValueString ({ "content", state })
                                                                         : text;

    if (shown.isEmpty())
        return shown;

    if (getPropertyValue ({ "text-transform", state }).isSet())
    {
        const auto transform = getPropertyValueString ({ "text-transform", state });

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

    if (getPropertyValue ({ "text-align", state }).isSet())
    {
        const auto align = getPropertyValueString ({ "text-align", state });

        if (align == "start" || align == "left")
            horizontal = juce::Justification::left;
        else if (align == "end" || align == "right")
            horizontal = juce::Justification::right;
        else if (align == "center")
            horizontal = juce::Justification::horizontallyCentred;
    }

    auto vertical = (int) juce::Justification::verticallyCentred;

    if (getPropertyValue ({ "vertical-align", state }).isSet())
    {
        const auto align = getPropertyValueString ({ "vertical-align", state });

        if (align == "top" || align == "text-top")
            vertical = juce::Justification::top;
        else if (align == "bottom" || align == "text-bottom")
            vertical = juce::Justification::bottom;
    }

    return juce::Justification (horizontal | vertical);
}

//==============================================================================
ColourInfo StyleSheet::getColourOrGradient (juce::Rectangle<float> area, PropertyKey key, juce::Colour defaultColour) const
{
    if (! key.name.endsWith ("color"))
        key.name << "-color";

    if (defaultColour.getARGB() == 0)
        if (auto it = defaultColours.find (key.name); it != defaultColours.end())
            defaultColour = it->second;

    auto evaluate = [] (const juce::String& text, juce::Rectangle<float> reference, bool useWidth)
    {
        ExpressionContext context;
        context.useWidth = useWidth;
        context.area = reference;
        context.fontSize = 16.0f;
        return ExpressionParser::evaluate (text, context);
    };

    // "background-size": the same text once for the height and once for the width.
    {
        const PropertyKey sizeKey ("background-size", key.state);
        const auto reference = area;
        auto sizeOf = [&] (const juce::String& text)
        {
            return juce::Point<float> (evaluate (text, reference, true), evaluate (text, reference, false));
        };

        if (const auto transition = getTransitionValue (sizeKey); transition.active)
        {
            const auto p = (float) transition.progress;
            const auto s = sizeOf (transition.startValue);
            const auto e = sizeOf (transition.endValue);
            area.setSize (interpolateFloat (s.x, e.x, p), interpolateFloat (s.y, e.y, p));
        }
        else if (const auto value = getPropertyValue (sizeKey); value.isSet())
        {
            const auto size = sizeOf (resolveVariables (value, varProperties.get()));
            area.setSize (size.x, size.y);
        }
    }

    // "background-position": the same text as a horizontal and a vertical offset.
    {
        const PropertyKey positionKey ("background-position", key.state);
        const auto reference = area;
        auto offsetOf = [&] (const juce::String& text)
        {
            return juce::Point<float> (evaluate (text, reference, true), evaluate (text, reference, false));
        };

        if (const auto transition = getTransitionValue (positionKey); transition.active)
        {
            const auto p = (float) transition.progress;
            const auto s = offsetOf (transition.startValue);
            const auto e = offsetOf (transition.endValue);
            area.setPosition (reference.getPosition() + s * (1.0f - p) + e * p);
        }
        else if (const auto value = getPropertyValue (positionKey); value.isSet())
        {
            area.setPosition (reference.getPosition() + offsetOf (resolveVariables (value, varProperties.get())));
        }
    }

    if (const auto transition = getTransitionValue (key); transition.active)
    {
        return TransitionEvaluator<ColourInfo> (
                   *this, key, transition,
                   [this, area, defaultColour] (const juce::String& text) { return ColourInfo::parse (*this, area, defaultColour, text); },
                   ColourInfo::interpolate,
                   [area] (const ColourInfo& c) { return ColourInfo::toText (area, c); })
            .evaluate();
    }

    const auto value = getPropertyValue (key);

    if (! value.isSet())
        return ColourInfo (defaultColour);

    return ColourInfo::parse (*this, area, defaultColour, resolveVariables (value, varProperties.get()));
}

float StyleSheet::getOpacity (int state) const
{
    const PropertyKey key ("opacity", PseudoState (state));

    auto toNumber = [] (const juce::String& text)
    {
        ExpressionContext context;
        context.area = { 0.0f, 0.0f, 1.0f, 1.0f };
        context.fontSize = 16.0f;
        return ExpressionParser::evaluate (text, context);
    };

    if (const auto transition = getTransitionValue (key); transition.active)
    {
        return TransitionEvaluator<float> (*this, key, transition, toNumber, interpolateFloat,
                                           [] (const float& v) { return juce::String ((double) v); })
            .evaluate();
    }

    if (const auto value = getPropertyValue (key); value.isSet())
        return toNumber (resolveVariables (value, varProperties.get()));

    return 1.0f;
}

//==============================================================================
std::vector<ShadowParameters> StyleSheet::getShadow (juce::Rectangle<float> area, const PropertyKey& key, bool inset) const
{
    auto toLayers = [this, area, inset] (const juce::String& stored)
    {
        auto text = stored;

        // A declaration holding a variable reference is stored as its raw tokens, each
        // after a "|": the variables are substituted and the tokens read now.
        if (text.startsWithChar ('|'))
        {
            std::vector<juce::String> tokens;

            for (auto token : juce::StringArray::fromTokens (text, "|", ""))
            {
                if (token.isEmpty())
                    continue;

                if (token.startsWith ("var(--"))
                {
                    const auto name = token.substring (6, token.length() - 1);
                    token = varProperties != nullptr && name.isNotEmpty()
                                ? varProperties->getProperty (juce::Identifier (name)).toString()
                                : juce::String();
                }

                tokens.push_back (token);
            }

            ShadowParser parser (tokens);
            text = ShadowParser::toString (parser.getShadows());
        }

        return ShadowParser::toShadowParameters (ShadowParser::fromString (area, text), inset);
    };

    if (const auto transition = getTransitionValue (key); transition.active)
    {
        return TransitionEvaluator<std::vector<ShadowParameters>> (*this, key, transition, toLayers,
                                                                   ShadowParser::interpolateShadows,
                                                                   ShadowParser::shadowParametersToString)
            .evaluate();
    }

    const auto value = getPropertyValue (key);

    if (! value.isSet())
        return {};

    if (value.valueAsString.startsWithChar ('|'))
        return toLayers (value.valueAsString);

    return toLayers (resolveVariables (value, varProperties.get()));
}

//==============================================================================
juce::Path StyleSheet::getBorderPath (juce::Rectangle<float> area, PseudoState state) const
{
    const float radii[4] = { getPixelValue (area, { "border-top-left-radius", state }, 0.0f),
                             getPixelValue (area, { "border-top-right-radius", state }, 0.0f),
                             getPixelValue (area, { "border-bottom-left-radius", state }, 0.0f),
                             getPixelValue (area, { "border-bottom-right-radius", state }, 0.0f) };

    juce::Path p;

    if (const auto image = getPropertyValueString ({ "background-image", state });
        image.isNotEmpty() && ! image.startsWith ("linear-gradient") && ! image.startsWith ("url"))
    {
        // Path data: the checked reader refuses a stated size that the text cannot hold,
        // which JUCE's own decoder would try to allocate.
        juce::MemoryBlock mb;

        if (ComplexDataBase64::decode (image, mb) && mb.getSize() > 0)
        {
            p.loadPathFromData (mb.getData(), mb.getSize());

            if (! p.isEmpty())
                PathFactory::scalePath (p, area);
        }

        return p;
    }

    auto isPlusZero = [] (float v)
    {
        juce::uint32 bits;
        std::memcpy (&bits, &v, sizeof (bits));
        return bits == 0;
    };

    if (isPlusZero (radii[0]) && isPlusZero (radii[1]) && isPlusZero (radii[2]) && isPlusZero (radii[3]))
    {
        p.addRectangle (area);
        return p;
    }

    if (radii[0] == radii[1] && radii[1] == radii[2] && radii[2] == radii[3])
    {
        p.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), radii[0], radii[0],
                               true, true, true, true);
        return p;
    }

    const auto r = juce::jmax (0.0f, radii[0], radii[1], juce::jmax (radii[2], radii[3]));
    p.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), r, r,
                           radii[0] > 0.0f, radii[1] > 0.0f, radii[2] > 0.0f, radii[3] > 0.0f);
    return p;
}

NonUniformBorderData StyleSheet::getNonUniformBorder (juce::Rectangle<float> area, PseudoState state) const
{
    const auto element = (size_t) juce::jlimit (0, numPseudoElementTypes - 1, (int) state.element);

    const auto mentionsASide = std::any_of (properties[element].begin(), properties[element].end(),
                                            [] (const Property& p)
                                            {
                                                auto name = p.name;
                                                return NonUniformBorderData::getBorderSide (name) < 4;
                                            });

    if (! mentionsASide)
        return {};

    NonUniformBorderData d;
    d.borderWidth = getPixelValue (area, { "border-width", state }, 0.0f);
    d.borderColour = getColourOrGradient (area, { "border-color", state }, juce::Colour());
    d.totalArea = area;

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto bh = juce::jmin (h, d.borderWidth), bw = juce::jmin (w, d.borderWidth);

    d.sides[NonUniformBorderData::top].area = { x, y, w, bh };
    d.sides[NonUniformBorderData::left].area = { x, y, bw, h };
    d.sides[NonUniformBorderData::bottom].area = { x, y + h - bh, w, bh };
    d.sides[NonUniformBorderData::right].area = { x + w - bw, y, bw, h };

    for (auto& side : d.sides)
        side.colour = d.borderColour;

    for (const auto* name : { "border-top-width", "border-left-width", "border-right-width", "border-bottom-width" })
    {
        juce::String sideName (name);
        const auto side = NonUniformBorderData::getBorderSide (sideName);
        const PropertyKey key (name, state);

        auto toPixels = [this, area, side] (const juce::String& text)
        {
            ExpressionContext context;
            context.useWidth = side == NonUniformBorderData::left || side == NonUniformBorderData::right;
            context.area = area;
            context.fontSize = defaultFontSize;
            return ExpressionParser::evaluate (text, context);
        };

        float v = 0.0f;

        if (const auto transition = getTransitionValue (key); transition.active)
        {
            v = TransitionEvaluator<float> (*this, key, transition, toPixels, interpolateFloat,
                                            [] (const float& f) { return juce::String ((double) f); })
                    .evaluate();
        }
        else
        {
            const auto value = getPropertyValue (key);

            if (! value.isSet())
                continue;

            v = toPixels (resolveVariables (value, varProperties.get()));
        }

        if (side < 4)
        {
            auto& r = d.sides[side].area;

            switch (side)
            {
                case NonUniformBorderData::top:    r = { x, y, w, juce::jmin (v, h) }; break;
                case NonUniformBorderData::left:   r = { x, y, juce::jmin (v, w), h }; break;
                case NonUniformBorderData::bottom: r = { x, y + h - juce::jmin (v, h), w, juce::jmin (v, h) }; break;
                case NonUniformBorderData::right:  r = { x + w - juce::jmin (v, w), y, juce::jmin (v, w), h }; break;
                default: break;
            }
        }

        if (std::abs (v - d.borderWidth) > 0.001f)
            d.active = true;
    }

    for (const auto* name : { "border-top-color", "border-left-color", "border-right-color", "border-bottom-color" })
    {
        juce::String sideName (name);
        const auto side = NonUniformBorderData::getBorderSide (sideName);

        if (side >= 4)
            continue;

        const auto c = getColourOrGradient (area, { name, state }, d.borderColour.colour);

        if (NonUniformBorderData::differ (c, d.sides[side].colour))
            d.active = true;

        d.sides[side].colour = c;
    }

    return d;
}

juce::AffineTransform StyleSheet::getTransform (juce::Rectangle<float> area, PseudoState state) const
{
    const PropertyKey key ("transform", state);
    const auto centre = area.getCentre();

    if (const auto transition = getTransitionValue (key); transition.active)
    {
        const auto list = TransitionEvaluator<std::vector<TransformParser::TransformData>> (
                              *this, key, transition,
                              [area] (const juce::String& text) { return TransformParser::parse (text, area); },
                              TransformParser::interpolate, TransformParser::TransformData::toString)
                              .evaluate();

        return TransformParser::TransformData::toTransform (list, centre);
    }

    const auto value = getPropertyValue (key);

    if (! value.isSet())
        return {};

    return TransformParser::TransformData::toTransform (
        TransformParser::parse (resolveVariables (value, varProperties.get()), area), centre);
}

//==============================================================================
juce::Rectangle<float> StyleSheet::getBounds (juce::Rectangle<float> area, PseudoState state) const
{
    auto evaluateIfSet = [this, area, state] (const juce::String& name, bool useWidth) -> std::optional<float>
    {
        const auto value = getPropertyValue ({ name, state });

        if (! value.isSet())
            return std::nullopt;

        ExpressionContext context;
        context.useWidth = useWidth;
        context.area = area;
        context.fontSize = defaultFontSize;
        return ExpressionParser::evaluate (resolveVariables (value, varProperties.get()), context);
    };

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    auto size = [&evaluateIfSet] (float full, const char* name, const char* maxName, const char* minName, bool useWidth)
    {
        auto v = full;

        if (const auto s = evaluateIfSet (name, useWidth))
            v = *s;

        if (const auto s = evaluateIfSet (maxName, useWidth))
            v = juce::jmin (v, *s);

        if (const auto s = evaluateIfSet (minName, useWidth))
            v = juce::jmax (v, *s);

        return v;
    };

    const auto width = juce::jmin (size (w, "width", "max-width", "min-width", true), w);
    const auto height = juce::jmin (size (h, "height", "max-height", "min-height", false), h);

    const auto atRight = state.element == PseudoElementType::After || state.element == PseudoElementType::After2;
    auto bx = atRight ? x + w - width : x;
    auto by = y;

    auto offset = [this, area, state, &evaluateIfSet] (const juce::String& name, bool horizontal) -> std::optional<float>
    {
        const PropertyKey key (name, state);

        if (const auto transition = getTransitionValue (key); transition.active)
        {
            ExpressionContext context;
            context.useWidth = horizontal;
            context.area = area;
            context.fontSize = defaultFontSize;

            return TransitionEvaluator<float> (*this, key, transition,
                                               [context] (const juce::String& t) { return ExpressionParser::getUnitValue (t, context); },
                                               interpolateFloat,
                                               [] (const float& f) { return juce::String ((double) f); })
                .evaluate();
        }

        return evaluateIfSet (name, horizontal);
    };

    if (const auto v = offset ("top", false))
        by = y + *v;

    if (const auto v = offset ("left", true))
        bx = x + *v;

    if (const auto v = offset ("bottom", false))
        by = y + h - *v - height;

    if (const auto v = offset ("right", true))
        bx = x + w - *v - width;

    return { bx, by, width, height };
}

juce::Rectangle<float> StyleSheet::getPseudoArea (juce::Rectangle<float> area, int stateFlag, PseudoElementType type) const
{
    const PseudoState plain (0, type);

    if (getPropertyValueString ({ "display", plain }) == "none")
        return {};

    const auto element = (size_t) juce::jlimit (0, numPseudoElementTypes - 1, (int) type);
    const auto& list = properties[element];

    if (std::none_of (list.begin(), list.end(), [] (const Property& p) { return p.name == "content"; }))
        return {};

    return getBounds (area, PseudoState (stateFlag, type));
}

int StyleSheet::getPositionType (PseudoState state) const
{
    const auto value = getPropertyValue ({ "position", state });

    if (! value.isSet())
        return 0;

    return juce::jmax (0, database->getKeywordsForProperty ("position").indexOf (resolveVariables (value, varProperties.get())));
}

juce::Rectangle<float> StyleSheet::truncateBeforeAndAfter (juce::Rectangle<float> area, int stateFlag) const
{
    for (auto p : { PseudoElementType::Before, PseudoElementType::Before2, PseudoElementType::After,
                    PseudoElementType::After2 })
    {
        const auto pa = getPseudoArea (area, stateFlag, p);

        if (pa.getWidth() <= 0.0f || pa.getHeight() <= 0.0f || getPositionType (PseudoState (stateFlag, p)) == 2)
            continue;

        if (pa.getX() == area.getX())
            area.removeFromLeft (juce::jmin (pa.getWidth(), area.getWidth()));
        else if (pa.getRight() == area.getRight())
            area.removeFromRight (juce::jmin (pa.getWidth(), area.getWidth()));
    }

    return area;
}

std::pair<float, float> StyleSheet::getPreferredTextBounds (const juce::String& text, PseudoState state) const
{
    const auto font = getFont (state, {});
    const auto shown = getText (text, state);

    juce::Rectangle<float> r (0.0f, 0.0f, font.getStringWidthFloat (shown), font.getHeight());
    r = getBounds (r, state);
    r = expandArea (r, { "padding", state });
    r = expandArea (r, { "margin", state });

    if (state.element == PseudoElementType::None)
    {
        auto counts = [this] (juce::Rectangle<float> b, PseudoElementType type)
        {
            if (b.getWidth() <= 0.0f || b.getHeight() <= 0.0f)
                return false;

            const auto position = getPositionType (PseudoState (0, type));
            return position != 2 && position != 3;
        };

        if (const auto b = getPseudoArea (r, 0, PseudoElementType::Before); counts (b, PseudoElementType::Before))
            r.setLeft (r.getX() - b.getWidth());

        if (const auto b = getPseudoArea (r, 0, PseudoElementType::After); counts (b, PseudoElementType::After))
            r.setWidth (r.getWidth() + b.getWidth());
    }

    return { r.getWidth(), r.getHeight() };
}

juce::Rectangle<float> StyleSheet::expandArea (juce::Rectangle<float> area, const PropertyKey& key) const
{
    auto side = [this, area, &key] (const char* s)
    {
        return juce::jmax (0.0f, getPixelValue (area, { key.name + "-" + s, key.state }, 0.0f));
    };

    const auto left = side ("left"), right = side ("right"), top = side ("top"), bottom = side ("bottom");
    return { area.getX() - left, area.getY() - top, area.getWidth() + left + right, area.getHeight() + top + bottom };
}

juce::Rectangle<float> StyleSheet::getArea (juce::Rectangle<float> area, const PropertyKey& key) const
{
    auto side = [this, area, &key] (const juce::String& s)
    {
        const auto name = key.name.endsWith (s) ? key.name : key.name + "-" + s;
        return getPixelValue (area, { name, key.state }, 0.0f);
    };

    const auto left = side ("left"), top = side ("top"), bottom = side ("bottom"), right = side ("right");
    const auto w = area.getWidth(), h = area.getHeight();

    const auto t = juce::jmin (h, top);
    const auto l = juce::jmin (w, left);
    const auto b = juce::jmin (h - t, bottom);
    const auto r = juce::jmin (w - l, right);

    if (key.name == "margin" && getPropertyValueString ({ "margin-left", key.state }) == "auto")
        return { area.getX() + l, area.getY() + t, w, h };

    return { area.getX() + l, area.getY() + t, w - l - r, h - t - b };
}

juce::String StyleSheet::getURLFromProperty (const PropertyKey& key) const
{
    const auto text = getPropertyValueString (key).trim();

    if (! text.startsWith ("url("))
        return {};

    return text.fromFirstOccurrenceOf ("url(", false, false)
        .upToLastOccurrenceOf (")", false, false)
        .trim()
        .unquoted();
}

//==============================================================================
void StyleSheet::setColourFromProperty (juce::Component& c, Ptr sheet, int stateFlag, int colourId,
                                        const juce::String& propertyName)
{
    if (sheet == nullptr)
        return;

    const auto current = c.findColour (colourId, false);
    const auto info = sheet->getColourOrGradient ({}, { propertyName, PseudoState (stateFlag) }, current);
    c.setColour (colourId, info.colour);
}

void StyleSheet::applyToComponent (CSSRootComponent* root, juce::Component* c, int stateFlag)
{
    if (c == nullptr)
        return;

    const Ptr self (this);
    const PseudoState state (stateFlag);

    if (auto* e = dynamic_cast<juce::TextEditor*> (c))
    {
        const auto w = (float) e->getWidth(), h = (float) e->getHeight();

        setColourFromProperty (*e, self, stateFlag, juce::CaretComponent::caretColourId, "caret-color");

        auto a = getArea ({ 0.0f, 0.0f, w, h }, { "margin", state });
        a = getArea (a, { "padding", state });

        e->setBorder (juce::BorderSize<int> (juce::roundToInt (a.getY()), juce::roundToInt (a.getX()),
                                             juce::roundToInt (h - a.getBottom()), juce::roundToInt (w - a.getRight())));
        e->setJustification (getJustification (state, juce::Justification::left));

        const auto font = getFont (PseudoState (0), { 0.0f, 0.0f, w, h });
        e->setIndents (0, 0);
        e->applyFontToAllText (font);
        e->setColour (juce::PopupMenu::backgroundColourId, juce::Colour());

        setColourFromProperty (*e, self, stateFlag, juce::TextEditor::textColourId, "color");
        e->applyColourToAllText (e->findColour (juce::TextEditor::textColourId, false));

        if (root != nullptr)
            if (auto s = root->css.getForComponentAndSelector (e, Selector (SelectorType::Class, "::selection")))
            {
                setColourFromProperty (*e, s, 0, juce::TextEditor::highlightedTextColourId, "color");
                setColourFromProperty (*e, s, 0, juce::TextEditor::highlightColourId, "background");
            }
    }

    if (auto* t = dynamic_cast<juce::TableHeaderComponent*> (c))
    {
        if (auto* table = t->findParentComponentOfClass<juce::TableListBox>())
        {
            const auto m = getPreferredTextBounds ("M", PseudoState (0));
            const auto item = FlexboxComponent::Positioner::createFlexItem (self, t, {});
            table->setHeaderHeight ((int) juce::jmax (item.height, m.second));
        }
    }

    if (auto* l = dynamic_cast<juce::ListBox*> (c))
    {
        const auto m = getPreferredTextBounds ("M", PseudoState (0));
        l->setRowHeight (juce::jmax (1, (int) m.second));

        if (root != nullptr)
            if (auto s = root->css.getForComponentAndSelector (l, Selector (ElementType::Scrollbar)))
                if (auto* viewport = l->getViewport())
                    viewport->setScrollBarThickness (
                        (int) s->getPixelValue ({}, { "width", PseudoState (0) }, (float) viewport->getScrollBarThickness()));
    }
}

} // namespace kobu::simple_css
