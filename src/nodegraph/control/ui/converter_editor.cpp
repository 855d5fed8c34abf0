/*
 * Shows a value before and after a unit conversion and adapts the input's range to the chosen
 * mode. A changed input only triggers a repaint; paint() goes through getCurrentText() to
 * getText(), which runs the editor's own conversion object and adds units from a table. Picking a
 * mode takes the other path: comboBoxChanged() looks up a preset, writes it to the node's first
 * parameter and repaints.
 */
#include "nodegraph/control/ui/converter_editor.h"

#include "identifiers/StaticTypefaces.h"
#include "nodegraph/ParameterSourceObject.h"
#include "nodegraph/core/TypedValue.h"
#include "nodegraph/ranges/RangeHelpers.h"

#include <cmath>

namespace vantra::control
{

namespace
{
    // Rows are found by mode text, not by position, so the order here need not match the mode
    // list. A mode added to the list needs a row here and one in rangePresets, or it shows no
    // units and keeps the old range.
    struct ModeUnits
    {
        const char* mode;
        const char* input;
        const char* output;
    };

    constexpr ModeUnits modeUnits[] = {
        { "Ms2Freq", "ms", "Hz" },
        { "Freq2Ms", "Hz", "ms" },
        { "Freq2Samples", "Hz", "smp" },
        { "Ms2Samples", "ms", " smp" },
        { "Samples2Ms", "smp", "ms" },
        { "Ms2BPM", "ms", "BPM" },
        { "Pitch2St", "", "st" },
        { "St2Pitch", "st", "" },
        { "Pitch2Cent", "", "ct" },
        { "Cent2Pitch", "ct", "" },
        { "Midi2Freq", "", "Hz" },
        { "Freq2Norm", "Hz", "" },
        { "Gain2dB", "", "dB" },
        { "db2Gain", "dB", "" },
    };

    // The range of "Value" for each mode; a centre, where there is one, puts that value at the
    // middle of the control. "Midi2Freq" converts a note number scaled to 0 ... 1, so its
    // input runs over 0 ... 1, not over the note numbers.
    struct RangePreset
    {
        const char* mode;
        double start, end, interval;
        bool hasCentre;
        double centre;
    };

    constexpr RangePreset rangePresets[] = {
        { "Ms2Freq", 0.0, 1000.0, 1.0, false, 0.0 },
        { "Freq2Ms", 20.0, 20000.0, 0.1, true, 1000.0 },
        { "Freq2Samples", 20.0, 20000.0, 0.1, true, 1000.0 },
        { "Ms2Samples", 0.0, 1000.0, 1.0, false, 0.0 },
        { "Samples2Ms", 0.0, 44100.0, 1.0, false, 0.0 },
        { "Ms2BPM", 0.0, 2000.0, 1.0, false, 0.0 },
        { "Pitch2St", 0.5, 2.0, 0.0, true, 1.0 },
        { "St2Pitch", -12.0, 12.0, 1.0, false, 0.0 },
        { "Pitch2Cent", 0.5, 2.0, 0.0, true, 1.0 },
        { "Cent2Pitch", -100.0, 100.0, 0.0, false, 0.0 },
        { "Midi2Freq", 0.0, 1.0, 0.0, false, 0.0 },
        { "Freq2Norm", 0.0, 20000.0, 0.0, false, 0.0 },
        { "Gain2dB", 0.0, 1.0, 0.0, false, 0.0 },
        { "db2Gain", -100.0, 0.0, 0.1, true, -12.0 },
    };
} // namespace

converter_editor::converter_editor (mothernode* object, kobu::PooledUIUpdater* updater)
    : VantraExtraComponent<mothernode> (object, updater)
{
    addAndMakeVisible (modeBox);
    setSize (128, 54);

    const int watched[] = { 0 };
    setWatchedParameters (watched, 1);

    modeBox.addListener (this);
}

converter_editor::~converter_editor()
{
    modeBox.removeListener (this);
}

void converter_editor::initialise (ObjectWithValueTree* nodeToUse)
{
    node = nodeToUse;
    modeBox.initialiseFromNode (conversion_logic::dynamic::getModeNames(), node);
}

void converter_editor::resized()
{
    const int w = getWidth(), h = getHeight();
    // At 128 x 54 the box takes the top 24 pixels and the text the remaining 30.
    const int b = juce::jmin (h, 24);

    modeBox.setBounds (0, 0, w, b);
    textArea = juce::Rectangle<int> (0, b, w, h - b).toFloat();
}

void converter_editor::timerCallback()
{
    if (checkWatchedParameters())
        repaint();
}

std::pair<juce::String, juce::String> converter_editor::getUnits (const juce::String& modeName)
{
    for (const auto& u : modeUnits)
        if (modeName == u.mode)
            return { u.input, u.output };

    return {};
}

juce::String converter_editor::getText (double input, const juce::String& modeName, double sampleRate)
{
    // Sample rate and mode are set again on each call, so a change of either takes effect at the
    // next paint without any notification.
    PrepareSpecs specs;
    specs.sampleRate = sampleRate;
    conversion.prepare (specs);
    conversion.setMode ("Value", modeName);

    const auto output = conversion.getValue (input);
    const auto [inputUnit, outputUnit] = getUnits (modeName);

    using brel::Types::TypedValue;

    return brel::Types::getLiteralText (TypedValue::fromDouble (input)) + inputUnit + " -> "
         + brel::Types::getLiteralText (TypedValue::fromDouble (output)) + outputUnit;
}

juce::String converter_editor::getCurrentText()
{
    double sampleRate = 0.0;

    // The cast also gives null while node is still null, so painting before initialise() works and
    // uses a sample rate of 0.
    if (auto* source = dynamic_cast<ParameterSourceObject*> (node))
        sampleRate = source->getCurrentSpecs().sampleRate;

    return getText ((double) getWatchedValue (0), modeBox.getText(), sampleRate);
}

void converter_editor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x80ffffffu));
    g.setFont (kobu::StaticTypefaces::getDefaultFont (14.0f));
    g.drawText (getCurrentText(), textArea, juce::Justification::centred, true);
}

// Leaves range untouched when it returns false, so the caller must check the result before storing
// it.
bool converter_editor::getRangePreset (const juce::String& modeName, ParameterRange& range)
{
    for (const auto& p : rangePresets)
    {
        if (modeName != p.mode)
            continue;

        range = ParameterRange (juce::NormalisableRange<double> (p.start, p.end, p.interval));

        // Solves proportion ^ skew = 0.5 for the centre. For "Pitch2St" the centre 1 lies a third
        // of the way from 0.5 to 2, so skew is log(0.5) / log(1/3), about 0.63. The centre must
        // lie strictly between start and end, or the logarithm is 0 or undefined.
        if (p.hasCentre)
            range.range.skew = std::log (0.5) / std::log ((p.centre - p.start) / (p.end - p.start));

        // Called last, once the limits, interval and skew are all in place.
        range.checkIfIdentity();
        return true;
    }

    return false;
}

void converter_editor::comboBoxChanged (juce::ComboBox*)
{
    ParameterRange range;

    if (node != nullptr && getRangePreset (modeBox.getText(), range))
    {
        // A missing "Parameters" child gives an invalid tree, whose own child is invalid too, so
        // the one isValid() test below covers both cases.
        auto value = node->getValueTree().getChildWithName ("Parameters").getChild (0);

        if (value.isValid())
            RangeHelpers::storeDoubleRange (value, range, node->getUndoManager());
    }

    // Needed even when no range was stored, because the units and the result depend on the mode,
    // while timerCallback() reacts only to the watched value.
    repaint();
}

} // namespace vantra::control
