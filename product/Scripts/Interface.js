// Quillmere's interface script: nine effect slots, each with a chooser of its network and five
// knobs for the network's parameters, and the output gain. The controls are declared in the
// module's stored interface description (so that the host knows its parameters before this
// script runs); the script finds them by name.

Content.makeFrontInterface(900, 600);

const var effectNames = ["Wobble", "Width", "Tone", "Saturation", "Reverb",
                         "Gate", "Filter", "Delay", "Chorus"];

const var NUM_SLOTS = 9;
const var NUM_KNOBS = 5;

// Each effect slot runs one compiled network, the one its chooser names ("Effect Slot 1"
// starts with the first of effectNames, and so on). A slot that holds its network already
// (restored from the host's state) keeps it with its parameter values and bypass state. A slot
// that loads it now starts with the network's defaults, except where they would silence the
// instrument: the gate, which starts closed for a whole note after every reset, starts
// bypassed, and the filter starts with its high-pass at the bottom.
const var slots = [];
const var effects = [];
const var choosers = [];
const var knobs = [];
const var parameterLists = [];

// A knob goes from 0 to 1 over its parameter's range, with the parameter's skew (its middle
// position at 0.5) and snapped to its step.
inline function getSkew(p)
{
    local span = p.max - p.min;

    if (span > 0 && p.middlePosition > p.min && p.middlePosition < p.max)
        return Math.log(0.5) / Math.log((p.middlePosition - p.min) / span);

    return 1.0;
}

inline function toParameterValue(p, knobValue)
{
    local v = Math.range(knobValue, 0.0, 1.0);
    local skew = getSkew(p);

    if (skew != 1.0 && v > 0.0)
        v = Math.exp(Math.log(v) / skew);

    local x = p.min + (p.max - p.min) * v;

    if (p.stepSize > 0)
        x = p.min + p.stepSize * Math.floor((x - p.min) / p.stepSize + 0.5);

    return Math.range(x, p.min, p.max);
}

inline function toKnobValue(p, x)
{
    local span = p.max - p.min;

    if (span <= 0)
        return 0.0;

    local proportion = Math.range((x - p.min) / span, 0.0, 1.0);
    local skew = getSkew(p);

    if (skew != 1.0 && proportion > 0.0)
        return Math.exp(Math.log(proportion) * skew);

    return proportion;
}

// The units of the networks' parameters whose values are not proportions.
const var parameterUnits = { "LPFreq": " Hz", "Rate": " Hz", "RateTrue": " Hz", "Wobble": " Hz",
                             "FadeTime": " ms", "Rel2": " ms" };

// A knob's value popup shows its parameter's own value: a tempo's note value, a number with
// its unit, a proportion as it is.
inline function getParameterText(p, knobValue)
{
    local x = toParameterValue(p, knobValue);

    if (p.text == "Tempo")
        return Engine.getTempoName(Math.round(x));

    if (isDefined(parameterUnits[p.text]))
        return Engine.doubleToString(x, 1) + parameterUnits[p.text];

    return Engine.doubleToString(x, 2);
}

// The popup text of a knob: the knob is the function's "this".
inline function getKnobText(knob, knobValue)
{
    for (popupSlot = 0; popupSlot < NUM_SLOTS; popupSlot++)
    {
        for (popupKnob = 0; popupKnob < NUM_KNOBS; popupKnob++)
        {
            if (knobs[popupSlot][popupKnob] == knob && popupKnob < parameterLists[popupSlot].length)
                return getParameterText(parameterLists[popupSlot][popupKnob], knobValue);
        }
    }

    return Engine.doubleToString(knobValue, 2);
}

const var knobPopupFunction = function (value) { return getKnobText(this, value); };

// Writes a property only when it changes, so that the interface has nothing to follow else.
inline function setKnobProperty(knob, propertyName, value)
{
    if (knob.get(propertyName) != value)
        knob.set(propertyName, value);
}

// The knobs of a slot show its network's parameters (names and values); the knobs beyond the
// network's parameter count are hidden.
inline function showNetworkParameters(slotIndex)
{
    local list = slots[slotIndex].getParameterProperties();
    parameterLists[slotIndex] = list;

    for (knobIndex = 0; knobIndex < NUM_KNOBS; knobIndex++)
    {
        local knob = knobs[slotIndex][knobIndex];

        if (knobIndex < list.length)
        {
            local p = list[knobIndex];
            local value = toKnobValue(p, effects[slotIndex].getAttribute(knobIndex));

            setKnobProperty(knob, "text", p.text);
            setKnobProperty(knob, "tooltip", p.text);
            setKnobProperty(knob, "defaultValue", value);
            setKnobProperty(knob, "visible", true);
            knob.setValue(value);
        }
        else
        {
            setKnobProperty(knob, "text", "");
            setKnobProperty(knob, "defaultValue", 0.0);
            setKnobProperty(knob, "visible", false);
            knob.setValue(0.0);
        }
    }
}

// The index of a parameter of the slot's network by its name (0 when it has none of that name).
inline function findParameterIndex(slotIndex, parameterName)
{
    local list = slots[slotIndex].getParameterProperties();

    for (index = 0; index < list.length; index++)
    {
        if (list[index].text == parameterName)
            return index;
    }

    return 0;
}

// The chooser's value is the 1-based index into effectNames.
inline function loadNetwork(slotIndex, chooserValue)
{
    local name = effectNames[Math.range(Math.round(chooserValue), 1, NUM_SLOTS) - 1];

    if (slots[slotIndex].getCurrentEffectId() != name)
    {
        // The slot's effect handle stays the same module whatever network it runs.
        slots[slotIndex].setEffect(name);
        effects[slotIndex].setBypassed(name == "Gate");

        if (name == "Filter")
            effects[slotIndex].setAttribute(findParameterIndex(slotIndex, "HPFreq"), 0);
    }

    // The knobs follow the network's values, also those that a restored state gave it: the
    // network's state is where its values are kept.
    showNetworkParameters(slotIndex);
}

inline function setNetworkParameter(slotIndex, knobIndex, knobValue)
{
    local list = parameterLists[slotIndex];

    if (knobIndex >= list.length)
        return;

    // A knob that shows the parameter's value already leaves it exactly as it is (the way from
    // the value to the knob and back may round it).
    local p = list[knobIndex];
    local x = toParameterValue(p, knobValue);
    local current = effects[slotIndex].getAttribute(knobIndex);

    if (Math.abs(toKnobValue(p, current) - knobValue) > 1.0e-6)
        effects[slotIndex].setAttribute(knobIndex, x);
}

for (i = 0; i < NUM_SLOTS; i++)
{
    slots.push(Synth.getSlotFX("Effect Slot " + (i + 1)));
    choosers.push(Content.getComponent("Effect" + (i + 1)));

    var row = [];

    for (k = 0; k < NUM_KNOBS; k++)
        row.push(Content.getComponent("Effect" + (i + 1) + "Param" + (k + 1)));

    knobs.push(row);

    for (k = 0; k < NUM_KNOBS; k++)
        row[k].setValuePopupFunction(knobPopupFunction);

    var chosen = choosers[i].getValue();

    if (chosen < 1)
        chosen = i + 1;

    var name = effectNames[Math.range(Math.round(chosen), 1, NUM_SLOTS) - 1];
    var freshLoad = slots[i].getCurrentEffectId() != name;

    slots[i].setEffect(name);
    effects.push(Synth.getEffect("Effect Slot " + (i + 1)));

    if (freshLoad && name == "Gate")
        effects[i].setBypassed(true);

    if (freshLoad && name == "Filter")
        effects[i].setAttribute(effects[i].HPFreq, 0);

    parameterLists.push([]);
    showNetworkParameters(i);
}

// The output gain in decibels.
const var Gain = Content.getComponent("Gain");
const var outputGain = Synth.getEffect("Output Gain");

function onNoteOn()
{
}

function onNoteOff()
{
}

function onController()
{
}

function onTimer()
{
}

function onControl(component, value)
{
    if (component == Gain)
    {
        outputGain.setAttribute(outputGain.Gain, value);
        return;
    }

    for (s = 0; s < NUM_SLOTS; s++)
    {
        if (component == choosers[s])
        {
            loadNetwork(s, value);
            return;
        }

        for (n = 0; n < NUM_KNOBS; n++)
        {
            if (component == knobs[s][n])
            {
                // Whatever a network change did to the knob meanwhile, it shows this value.
                component.setValue(value);
                setNetworkParameter(s, n, value);
                return;
            }
        }
    }
}
