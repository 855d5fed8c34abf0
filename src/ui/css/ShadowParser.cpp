/*
 * Carries shadows through three forms: declaration tokens, a compact stored text, and pixel values
 * ready to draw. The constructor gathers tokens in one current shadow, which flush() moves to the
 * list, and toString() writes such a list as text. fromString() reads that text back and resolves
 * its sizes against an area, after which toShadowParameters() picks either the inset or the drop
 * layers. interpolateShadows() blends two lists of those layers, and shadowParametersToString()
 * writes layers in the stored form again.
 */
#include "ui/css/ShadowParser.h"

#include "ui/css/ExpressionParser.h"
#include "ui/css/Parser.h"

#include <cmath>

namespace kobu::simple_css
{

ShadowParser::ShadowParser (const std::vector<juce::String>& tokens)
{
    for (auto token : tokens)
    {
        // A leading comma ends the previous shadow, so the flush comes before the rest is read: in
        // ",red" the colour belongs to the new shadow.
        if (token.startsWithChar (','))
        {
            token = token.substring (1, 1000);
            flush();
        }

        // A trailing comma acts only after its token is stored: "4px," first adds 4px to the
        // current shadow, then closes it.
        bool flushAfter = false;

        if (token.endsWithChar (','))
        {
            token = token.dropLastCharacters (1);
            flushAfter = true;
        }

        if (token == "inset")
            currentShadow.inset = true;

        const auto type = Parser::getValueType (token);

        // A colour that the builder normalised already (a variable's value) is "0x" + ARGB.
        if (type == ValueType::Colour || token.startsWithIgnoreCase ("0x"))
            currentShadow.colour = Parser::parseColour (token);
        else if (type == ValueType::Size || type == ValueType::Number)
            currentShadow.sizes.add (token);

        currentShadow.used = true;

        if (flushAfter)
            flush();
    }

    // The last shadow has no comma to close it. After a trailing comma this does nothing, because
    // the fresh shadow is still unused.
    flush();
}

void ShadowParser::flush()
{
    if (! currentShadow.used)
        return;

    // The two checks run in sequence: "2px 2px" passes both and ends with four sizes, "2px 2px
    // 4px" passes only the second and gains just a spread.
    if (currentShadow.sizes.size() <= 2)
        currentShadow.sizes.add ("0px");

    if (currentShadow.sizes.size() <= 3)
        currentShadow.sizes.add ("0px");

    shadows.push_back (currentShadow);
    currentShadow = {};
}

juce::String ShadowParser::toString (const std::vector<Data>& list)
{
    juce::String text;

    for (const auto& s : list)
    {
        text << "t:" << (s.inset ? "inset;" : "outer;")
             << "c:" << juce::String::toHexString ((juce::int64) s.colour.getARGB()) << ";"
             << "p:[ ";

        for (const auto& size : s.sizes)
            text << size << " ";

        text << "]|";
    }

    return text;
}

std::vector<ShadowParser::Data> ShadowParser::fromString (juce::Rectangle<float> area, const juce::String& text)
{
    std::vector<Data> result;

    if (text == "none")
        return result;

    ExpressionContext context;
    context.useWidth = false;
    context.area = area;
    context.fontSize = 16.0f;

    for (const auto& record : juce::StringArray::fromTokens (text, "|", ""))
    {
        // Each record ends with "|", so splitting leaves an empty piece after the last one, which
        // is skipped here.
        if (record.trim().isEmpty() || record.startsWith ("none"))
            continue;

        const auto fields = juce::StringArray::fromTokens (record, ";", "");
        auto field = [&fields] (int i) { return i < fields.size() ? fields[i] : juce::String(); };

        Data d;
        d.inset = field (0).contains ("inset");
        d.colour = juce::Colour ((juce::uint32) field (1).trim().substring (2).getHexValue32());

        // Without "p:" the first token is "[", so size i stands at i + 1. A list with fewer than
        // four sizes runs into "]" and yields 0 for the rest.
        const auto sizes = juce::StringArray::fromTokens (field (2).substring (2), " ", "");

        for (int i = 0; i < 4; ++i)
        {
            const auto token = i + 1 < sizes.size() ? sizes[i + 1] : juce::String();
            const auto value = token.isEmpty() || token == "]" ? 0.0f : ExpressionParser::evaluate (token, context);
            // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives
            // 4.
            d.pixelSizes[i] = (int) std::nearbyint (value);
        }

        result.push_back (d);
    }

    return result;
}

std::vector<ShadowParameters> ShadowParser::toShadowParameters (const std::vector<Data>& list, bool inset)
{
    std::vector<ShadowParameters> result;

    for (const auto& d : list)
    {
        if (d.inset != inset)
            continue;

        ShadowParameters p;
        p.colour = d.colour;
        p.offset = { d.pixelSizes[0], d.pixelSizes[1] };
        p.radius = d.pixelSizes[2];
        p.spread = d.pixelSizes[3];
        p.inner = inset;
        result.push_back (p);
    }

    return result;
}

std::vector<ShadowParameters> ShadowParser::interpolateShadows (const std::vector<ShadowParameters>& a,
                                                                const std::vector<ShadowParameters>& b, float alpha)
{
    auto mix = [alpha] (int x, int y)
    {
        return (int) std::nearbyint ((double) x * (1.0 - (double) alpha) + (double) y * (double) alpha);
    };

    // Lists of different length (or a list and none) have no layers to pair: nothing is drawn
    // until the transition has reached its end.
    if (a.size() != b.size())
        return {};

    std::vector<ShadowParameters> result;
    result.reserve (a.size());

    for (size_t i = 0; i < a.size(); ++i)
    {
        const auto& from = a[i];
        const auto& to = b[i];

        ShadowParameters p;
        p.colour = from.colour.interpolatedWith (to.colour, alpha);
        p.radius = mix (from.radius, to.radius);
        p.offset = { mix (from.offset.x, to.offset.x), mix (from.offset.y, to.offset.y) };
        p.spread = mix (from.spread, to.spread);
        // A drop layer paired with an inset one counts as inset for the whole blend.
        p.inner = from.inner ? true : to.inner;
        result.push_back (p);
    }

    return result;
}

juce::String ShadowParser::shadowParametersToString (const std::vector<ShadowParameters>& layers)
{
    std::vector<Data> records;

    for (const auto& p : layers)
    {
        Data d;
        d.used = true;
        d.inset = p.inner;
        d.colour = p.colour;

        // The order must match pixelSizes as toShadowParameters() reads it: offset x, offset y,
        // blur, spread.
        for (auto v : { p.offset.x, p.offset.y, p.radius, p.spread })
            d.sizes.add (juce::String (v));

        records.push_back (d);
    }

    return toString (records);
}

} // namespace kobu::simple_css
