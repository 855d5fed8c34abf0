// Quillmere's interface script: builds the front interface and chooses the network of each
// of the nine effect slots.

Content.makeFrontInterface(900, 600);

const var effectNames = ["Wobble", "Width", "Tone", "Saturation", "Reverb",
                         "Gate", "Filter", "Delay", "Chorus"];

// Each effect slot runs one compiled network: "Effect Slot 1" the first of effectNames, and
// so on. A slot that holds its network already (restored from the host's state) keeps it with
// its parameter values and bypass state. A slot that loads it now starts with the network's
// defaults, except where they would silence the instrument: the gate, which starts closed for
// a whole note after every reset, starts bypassed, and the filter starts with its high-pass at
// the bottom. The interface changes the parameters through the effect handles.
const var slots = [];
const var effects = [];
const var freshLoads = [];

for (i = 0; i < effectNames.length; i++)
{
    slots.push(Synth.getSlotFX("Effect Slot " + (i + 1)));

    freshLoads.push(slots[i].getCurrentEffectId() != effectNames[i]);
    slots[i].setEffect(effectNames[i]);
    effects.push(Synth.getEffect("Effect Slot " + (i + 1)));

    if (freshLoads[i] && effectNames[i] == "Gate")
        effects[i].setBypassed(true);

    if (freshLoads[i] && effectNames[i] == "Filter")
        effects[i].setAttribute(effects[i].HPFreq, 0);
}

// The tone of the instrument; user presets and the host's state keep its value.
const var Tone = Content.addKnob("Tone", 10, 10);
Tone.set("defaultValue", 0.5);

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
}
