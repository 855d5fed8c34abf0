#include "nodegraph/ranges/RangePresets.h"
#include "update/ValueTreeXmlValidator.h"

#include "nodegraph/parameter/Descriptor.h"
#include "nodegraph/ranges/RangeHelpers.h"
#include "update/FileReplacement.h"
#include "update/XmlTextValidator.h"

#include <cmath>

namespace vantra
{

RangePresets::RangePresets()
{
    auto make = [] (double start, double end, double interval, bool inverted = false)
    {
        ParameterRange r;
        r.range = juce::NormalisableRange<double> (start, end, interval);
        r.inverted = inverted;
        r.checkIfIdentity();
        return r;
    };

    addPreset ("0-1", make (0.0, 1.0, 0.0), 5, 0.5);
    addPreset ("Inverted 0-1", make (0.0, 1.0, 0.0, true), 5, -1.0);
    addPreset ("Decibel Gain", make (-100.0, 0.0, 0.1), 6, -12.0);
    addPreset ("1-16 steps", make (1.0, 16.0, 1.0), 0, -10000000.0);
    addPreset ("Osc LFO", make (0.0, 10.0, 0.0), 0, 1.0);
    addPreset ("Osc Freq", make (20.0, 20000.0, 0.0), 1, 1000.0);
    addPreset ("Linear 0-20k Hz", make (0.0, 20000.0, 0.0), 1, -1.0);
    addPreset ("Freq Ratio Harmonics", make (1.0, 16.0, 1.0), 0, -10000000.0);
    addPreset ("Freq Ratio Detune Coarse", make (0.5, 2.0, 0.0), 5, 1.0);
    addPreset ("Freq Ratio Detune Fine", make (1.0 / 1.1, 1.1, 0.0), 0, 1.0);
}

void RangePresets::addPreset (const juce::String& name, ParameterRange range, int modeIndex, double middle)
{
    const auto& nr = range.range;

    if (nr.start <= middle && middle < juce::jmax (nr.end, nr.start))
    {
        range.range.skew = RangeHelpers::skewForMiddle (nr.start, nr.end, middle);
        range.range.symmetricSkew = false;
        range.checkIfIdentity();
    }

    Preset p;
    p.range = range;
    p.name = name;
    p.id = presets.size() + 1;
    p.textConverterMode = parameter::Descriptor::getTextConverterModeName (modeIndex);
    presets.add (p);
}

bool RangePresets::isUsable (const ParameterRange& range) noexcept
{
    const auto& r = range.range;
    return std::isfinite (r.start) && std::isfinite (r.end) && r.start < r.end
        && std::isfinite (r.interval) && r.interval >= 0.0
        && std::isfinite (r.skew) && r.skew > 0.0;
}

namespace
{
    /** The presets stored in a file, or the reason the file cannot be read as such. */
    juce::Result readUserPresets (const juce::File& file, juce::ValueTree& tree)
    {
        juce::Result parsed = juce::Result::ok();
        const auto xml = kobu::XmlTextValidator::parseSafely (file, &parsed);

        if (xml == nullptr || ! xml->hasTagName ("RangePresets"))
        {
            const auto reason = parsed.failed() ? parsed.getErrorMessage() : juce::String ("it holds no range presets");
            return juce::Result::fail ("The range presets in " + file.getFullPathName() + " are damaged: " + reason);
        }

        tree = kobu::ValueTreeXmlValidator::readSafely (*xml);
        return juce::Result::ok();
    }
} // namespace

juce::Result RangePresets::addUserPresets (const juce::File& file)
{
    if (! file.existsAsFile())
        return juce::Result::ok();

    juce::ValueTree tree;

    if (const auto r = readUserPresets (file, tree); r.failed())
        return r;

    for (const auto& child : tree)
    {
        const auto name = child["Name"].toString();
        auto range = RangeHelpers::getDoubleRange (child);

        if (name.isEmpty() || ! isUsable (range))
            continue;

        range.checkIfIdentity();
        presets.add ({ range, name, presets.size() + 1, {} });
    }

    return juce::Result::ok();
}

juce::Result RangePresets::saveUserPreset (const juce::File& file, const juce::String& name, const ParameterRange& range)
{
    if (name.trim().isEmpty())
        return juce::Result::fail ("A range preset needs a name");

    if (! isUsable (range))
        return juce::Result::fail ("The range cannot be stored as a preset");

    juce::ValueTree tree ("RangePresets");

    if (file.existsAsFile())
        if (const auto r = readUserPresets (file, tree); r.failed())
            return r;

    for (int i = tree.getNumChildren(); --i >= 0;)
        if (tree.getChild (i)["Name"].toString() == name)
            tree.removeChild (i, nullptr);

    juce::ValueTree preset ("Range", { { "Name", name } });
    RangeHelpers::storeDoubleRange (preset, range, nullptr);
    tree.appendChild (preset, nullptr);

    if (! file.getParentDirectory().createDirectory())
        return juce::Result::fail ("The folder of " + file.getFullPathName() + " cannot be made");

    const auto xml = tree.createXml();
    kobu::FileReplacement temp (file, kobu::FileReplacement::productOptions());

    if (xml == nullptr || temp.begin().failed() || ! xml->writeTo (temp.getTemporary()) || temp.commit().failed())
        return juce::Result::fail ("The range presets cannot be written to " + file.getFullPathName());

    return juce::Result::ok();
}

} // namespace vantra
