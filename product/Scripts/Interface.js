// Quillmere's interface script: builds the front interface and chooses the network of each
// of the nine effect slots.

Content.makeFrontInterface(900, 600);

const var effectNames = ["Wobble", "Width", "Tone", "Saturation", "Reverb",
                         "Gate", "Filter", "Delay", "Chorus"];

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
