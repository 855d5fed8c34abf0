// Quillmere's interface script: builds the front interface and chooses the network of each
// of the nine effect slots.

Content.makeFrontInterface(900, 600);

const var effectNames = ["Wobble", "Width", "Tone", "Saturation", "Reverb",
                         "Gate", "Filter", "Delay", "Chorus"];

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
