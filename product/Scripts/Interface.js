// Quillmere's interface script: nine effect slots, each with a chooser of its network and five
// knobs for the network's parameters, the output balance and gain, the user presets with their previous and
// next buttons and their browser, the output level, the waveform of the sampler's sound and the list of its
// sample maps. The controls are declared in the module's stored interface description (so
// that the host knows its parameters before this script runs); the script finds them by name.
// Panels paint the slots' areas, the header and the level meter; one local look-and-feel
// draws the knobs, choosers, buttons, the choosers' menus, the waveform and the preset browser's
// background, columns and rows.

Content.makeFrontInterface(900, 600);

const var effectNames = ["Wobble", "Width", "Tone", "Saturation", "Reverb",
                         "Gate", "Filter", "Delay", "Chorus"];

const var NUM_SLOTS = 9;
const var NUM_KNOBS = 5;

// Each effect slot runs one compiled network, the one its chooser names ("Effect Slot 1"
// starts with the first of effectNames, and so on). A slot that holds its network already
// (restored from the host's state) keeps it with its parameter values. A slot that loads it now
// starts with the network's defaults, except where they would not suit a musician: the gate
// chops at sixteenths (its own 1/1 keeps the first two seconds of every reset closed), and the
// filter starts with its high-pass at the bottom. The gate that the instrument starts with, in
// slot 6, starts with its rhythm off (it lets the sound through as it is); one that a musician
// chooses chops at once. No slot is bypassed: the gate's own Rhythm knob switches it.
const var slots = [];
const var effects = [];
const var choosers = [];
const var knobs = [];
const var parameterLists = [];

// The panel that paints each slot's area (see the look below).
const var slotPanels = [];

// The places of each slot's knobs in its grid, as the interface declares them: [x, y].
const var knobPlaces = [];

// The gate's start: a note value of the tempo table ("1/16").
const var GATE_START_TEMPO = 11;

// The knobs' words, units and texts, and the way from a knob's position (0 to 1) to its
// parameter's value, are the slot's (the same for the window and the host): a knob reads as
// slot.getParameterProperties() labels it, its text is the knob widget's own, and it sets
// the value that slot.getParameterValue() gives for its position.

// Writes a property only when it changes, so that the interface has nothing to follow else.
inline function setKnobProperty(knob, propertyName, value)
{
    if (knob.get(propertyName) != value)
        knob.set(propertyName, value);
}

// A knob beyond the parameters of its slot's network does nothing, but it keeps the position
// that the host gave it last: the host reads it back, and the host's state and the presets hold
// it, as the value of the slot's panel, which lists the positions of the slot's five knobs
// ([0, 0, 0, 0.98, 0]; 0 while the host has set none of them). A change of the slot's network
// starts these knobs again at 0.
inline function getSparePosition(slotIndex, knobIndex)
{
    local positions = slotPanels[slotIndex].getValue();

    if (! Array.isArray(positions) || positions.length != NUM_KNOBS)
        return 0.0;

    return positions[knobIndex];
}

inline function setSparePosition(slotIndex, knobIndex, position)
{
    local positions = [];

    for (spareIndex = 0; spareIndex < NUM_KNOBS; spareIndex++)
        positions.push(spareIndex == knobIndex ? position : getSparePosition(slotIndex, spareIndex));

    slotPanels[slotIndex].setValue(positions);
}

// The knobs of a slot show its network's parameters (labels and values); a parameter that the
// network does not use, and a knob beyond the network's parameter count, has no knob. A hidden
// knob of a parameter keeps the parameter's position (the host reads it as that value); a knob
// beyond the parameters keeps the position the host gave it. The knobs that show take the
// places of the slot's grid in their order, without gaps.
inline function showNetworkParameters(slotIndex)
{
    local list = slots[slotIndex].getParameterProperties();
    local place = 0;
    parameterLists[slotIndex] = list;

    for (knobIndex = 0; knobIndex < NUM_KNOBS; knobIndex++)
    {
        local knob = knobs[slotIndex][knobIndex];

        if (knobIndex < list.length)
        {
            local p = list[knobIndex];
            local value = slots[slotIndex].getKnobValue(knobIndex, effects[slotIndex].getAttribute(knobIndex));

            if (p.hasKnob)
            {
                setKnobProperty(knob, "x", knobPlaces[slotIndex][place][0]);
                setKnobProperty(knob, "y", knobPlaces[slotIndex][place][1]);
                place++;
            }

            setKnobProperty(knob, "text", p.hasKnob ? p.label : "");
            setKnobProperty(knob, "tooltip", p.hasKnob ? p.label : "");
            setKnobProperty(knob, "defaultValue", value);
            setKnobProperty(knob, "visible", p.hasKnob);
            knob.setValue(value);
        }
        else
        {
            setKnobProperty(knob, "text", "");
            setKnobProperty(knob, "tooltip", "");
            setKnobProperty(knob, "defaultValue", 0.0);
            setKnobProperty(knob, "visible", false);
            knob.setValue(getSparePosition(slotIndex, knobIndex));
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

// The values that a network that a slot loads now starts with, where they differ from its own:
// the slot takes them before the network plays (one set once it plays would glide from the
// network's own as the first notes pass).
inline function getStartValues(name)
{
    if (name == "Gate")
        return { "Tempo": GATE_START_TEMPO };

    if (name == "Filter")
        return { "HPFreq": 0 };

    return {};
}

// An older state or preset may hold its gate switched off by the slot's bypass, which no
// control reaches: the slot is switched on with the gate's rhythm off instead, which lets the
// sound through as the bypass did, and the gate's Rhythm knob switches it on.
// Returns whether it switched the slot on.
inline function releaseBypassedGate(slotIndex)
{
    if (slots[slotIndex].getCurrentEffectId() != "Gate" || ! effects[slotIndex].isBypassed())
        return false;

    effects[slotIndex].setAttribute(findParameterIndex(slotIndex, "Active"), 0);
    effects[slotIndex].setBypassed(false);
    return true;
}

// The delay that the slots add to the sound, reported to the host as the plug-in's latency so
// that a DAW plays the instrument early by as much: the Wobble reads its delay line around
// 25 ms (its vibrato swings the read position about that centre, and it has no dry path);
// every other network adds none. It follows the networks the slots hold, their bypass and the
// sample rate.
const var WOBBLE_DELAY_MS = 25.0;

// The engine's rate as its last preparation announced it (the broadcaster below); -1 before
// the host prepared the plug-in.
var engineSampleRate = Engine.getSampleRate();

inline function reportLatency()
{
    local sampleRate = engineSampleRate;

    if (sampleRate <= 0)
        return;

    local delayMs = 0.0;

    for (latencySlot = 0; latencySlot < slots.length; latencySlot++)
    {
        if (slots[latencySlot].getCurrentEffectId() == "Wobble" && ! effects[latencySlot].isBypassed())
            delayMs += WOBBLE_DELAY_MS;
    }

    Engine.setLatencySamples(Math.round(delayMs * 0.001 * sampleRate));
}

// The chooser's value is the 1-based index into effectNames.
inline function loadNetwork(slotIndex, chooserValue)
{
    local name = effectNames[Math.range(Math.round(chooserValue), 1, NUM_SLOTS) - 1];

    if (slots[slotIndex].getCurrentEffectId() != name)
    {
        // The slot's effect handle stays the same module whatever network it runs.
        slots[slotIndex].setEffectWithValues(name, getStartValues(name));
        slotPanels[slotIndex].setValue(0);
    }

    releaseBypassedGate(slotIndex);

    // The knobs follow the network's values, also those that a restored state gave it: the
    // network's state is where its values are kept.
    showNetworkParameters(slotIndex);
    reportLatency();
}

inline function setNetworkParameter(slotIndex, knobIndex, knobValue)
{
    local list = parameterLists[slotIndex];

    if (knobIndex >= list.length)
    {
        setSparePosition(slotIndex, knobIndex, knobValue);
        return;
    }

    // A knob that shows the parameter's value already leaves it exactly as it is (the way from
    // the value to the knob and back may round it).
    local slot = slots[slotIndex];
    local current = effects[slotIndex].getAttribute(knobIndex);

    if (Math.abs(slot.getKnobValue(knobIndex, current) - knobValue) > 1.0e-6)
    {
        effects[slotIndex].setAttribute(knobIndex, slot.getParameterValue(knobIndex, knobValue));

        // The knob takes the position of the value its parameter now holds (a stepped one's
        // step), as a restored state gives it: the host reads the same before and after.
        knobs[slotIndex][knobIndex].setValue(slot.getKnobValue(knobIndex, effects[slotIndex].getAttribute(knobIndex)));
    }
}

for (i = 0; i < NUM_SLOTS; i++)
{
    slotPanels.push(Content.getComponent("Slot" + (i + 1) + "Panel"));
    slots.push(Synth.getSlotFX("Effect Slot " + (i + 1)));
    choosers.push(Content.getComponent("Effect" + (i + 1)));

    var row = [];

    for (k = 0; k < NUM_KNOBS; k++)
        row.push(Content.getComponent("Effect" + (i + 1) + "Param" + (k + 1)));

    knobs.push(row);
    slots[i].setParameterKnobs(row);

    var places = [];

    for (k = 0; k < NUM_KNOBS; k++)
        places.push([row[k].get("x"), row[k].get("y")]);

    knobPlaces.push(places);

    var chosen = choosers[i].getValue();

    if (chosen < 1)
        chosen = i + 1;

    var name = effectNames[Math.range(Math.round(chosen), 1, NUM_SLOTS) - 1];
    var startValues = getStartValues(name);

    // A gate that the interface loads as it starts lets the sound through until its Rhythm
    // knob switches it on (a slot that holds its network already keeps its values).
    if (name == "Gate")
        startValues["Active"] = 0;

    slots[i].setEffectWithValues(name, startValues);
    effects.push(Synth.getEffect("Effect Slot " + (i + 1)));
    releaseBypassedGate(i);

    parameterLists.push([]);
    showNetworkParameters(i);
}

// The latency once the slots hold their networks, and again whenever the host prepares the
// plug-in for another sample rate: at the rate the preparation announces (the modules may not
// have taken it yet when the announcement arrives).
const var processingSpecs = Engine.createBroadcaster({ "id": "ProcessingSpecs", "args": ["sampleRate", "blockSize"] });
processingSpecs.addListener(0, "reports the slots' delay at this rate", function(sampleRate, blockSize)
{
    engineSampleRate = sampleRate;
    reportLatency();
});
processingSpecs.attachToProcessingSpecs("the engine's rate");

// The output gain in decibels and the output balance, from 100 left to 100 right: the master
// gain effect at the end of the master chain applies both.
const var Gain = Content.getComponent("Gain");
const var OutputBalance = Content.getComponent("OutputBalance");
const var outputGain = Synth.getEffect("Master Gain");

// Every slot's network and parameter values go into user presets (and the host's state): its
// modulation chains and routing stay as the module tree has them.
for (i = 0; i < NUM_SLOTS; i++)
{
    Engine.addModuleStateToUserPreset({ "ID": "Effect Slot " + (i + 1),
                                        "RemovedChildElements": ["ChildProcessors", "RoutingMatrix"] });
}

// The product ships no expansions; one that a musician installed is listed here by its name,
// and the preset browser offers its presets (see the expansion chooser below).
const var expansionHandler = Engine.createExpansionHandler();
const var expansionNames = [];

// The names of a list of expansions, in its order.
inline function setExpansionNames(list)
{
    expansionNames.clear();

    for (expansionIndex = 0; expansionIndex < list.length; expansionIndex++)
        expansionNames.push(list[expansionIndex].getProperties().Name);
}

const var expansionList = Engine.getExpansionList();
setExpansionNames(expansionList);

// The references of the audio files in the embedded audio pool (listing them loads none).
const var audioFiles = Engine.loadAudioFilesIntoPool();

// The sampler plays the first sample map of the pool (a restored state may have chosen it
// already). The maps of installed expansions follow the product's own.
const var sampler = Synth.getChildSynth("Sampler").asSampler();
const var sampleMaps = sampler.getSampleMapList();

for (i = 0; i < expansionList.length; i++)
    sampleMaps.concat(expansionList[i].getSampleMapList());

if (sampleMaps.length > 0 && sampler.getCurrentSampleMapId() == "")
    sampler.loadSampleMap(sampleMaps[0]);

// The waveform shows the sampler's sound (the stored interface binds it to the sampler): the
// one the last note played, the map's first before any note.
const var Waveform = Content.getComponent("Waveform");

// The list of sample maps, by name without their folder ("Alpha: Strings" for the map
// "Strings" of the expansion "Alpha"): choosing one loads it.
const var SampleMaps = Content.getComponent("SampleMaps");
const var sampleMapNames = [];

inline function getSampleMapName(reference)
{
    if (reference.indexOf("{EXP::") == 0)
        return reference.substring(6, reference.indexOf("}")) + ": " + reference.substring(reference.indexOf("}") + 1, reference.length);

    return reference.replace("{PROJECT_FOLDER}", "");
}

for (i = 0; i < sampleMaps.length; i++)
    sampleMapNames.push(getSampleMapName(sampleMaps[i]));

SampleMaps.set("items", sampleMapNames.join("\n"));

// The sampler names the map it plays by the map's id, its name without the folder or the
// expansion: the row the script loaded last, else the first row of a map of that id.
reg loadedSampleMap = -1;

inline function getSampleMapId(reference)
{
    return reference.substring(reference.indexOf("}") + 1, reference.length);
}

inline function isLoadedSampleMap(index)
{
    return getSampleMapId(sampleMaps[index]) == sampler.getCurrentSampleMapId();
}

inline function showCurrentSampleMap()
{
    if (loadedSampleMap < 0 || ! isLoadedSampleMap(loadedSampleMap))
    {
        loadedSampleMap = -1;

        for (mapIndex = 0; mapIndex < sampleMaps.length && loadedSampleMap < 0; mapIndex++)
        {
            if (isLoadedSampleMap(mapIndex))
                loadedSampleMap = mapIndex;
        }
    }

    SampleMaps.setValue(loadedSampleMap >= 0 ? loadedSampleMap : 0);
}

showCurrentSampleMap();


//==============================================================================
// The look: one set of colours and fonts for every panel and control.

const var COLOUR_PANEL = 0xFF2E2E2E;
const var COLOUR_PANEL_EDGE = 0xFF3B3B3B;
const var COLOUR_FIELD = 0xFF1C1C1C;
const var COLOUR_FIELD_HOVER = 0xFF242424;
const var COLOUR_ACCENT = 0xFF3FB6C3;
const var COLOUR_ACCENT_SOFT = 0x553FB6C3;
const var COLOUR_TRACK = 0xFF3A3A3A;
const var COLOUR_TEXT = 0xFFE2E2E2;
const var COLOUR_DIM_TEXT = 0xFF8E8E8E;
const var COLOUR_HOT = 0xFFE0794A;
const var COLOUR_BACKGROUND = 0xFF252525;
const var COLOUR_SELECTED_ROW = 0xFF263235;
const var FONT = "Lato";
const var FONT_BOLD = "Lato Bold";

// The header: the product's logo from the image pool and its name.
const var Header = Content.getComponent("Header");
Header.loadImage("{PROJECT_FOLDER}Logo.png", "logo");

Header.setPaintRoutine(function(g)
{
    // An image is drawn with the opacity of the current colour.
    g.setColour(0xFFFFFFFF);
    g.drawImage("logo", [0, 1, 40, 40], 1.0, 0);
    g.setColour(COLOUR_TEXT);
    g.setFont(FONT_BOLD, 22.0);
    g.drawAlignedText("Quillmere", [50, 0, 200, 26], "left");
    g.setColour(COLOUR_DIM_TEXT);
    g.setFont(FONT, 12.0);
    g.drawAlignedText("nine effects, one instrument", [51, 24, 200, 16], "left");
});

// The slot panels: each paints its area around its chooser and knobs, and the slot's name.
const var paintSlotPanel = function(g)
{
    var w = this.getWidth();
    var h = this.getHeight();

    g.setColour(COLOUR_PANEL);
    g.fillRoundedRectangle([0, 0, w, h], 6.0);
    g.setColour(COLOUR_PANEL_EDGE);
    g.drawRoundedRectangle([0.5, 0.5, w - 1, h - 1], 6.0, 1.0);
    g.setColour(COLOUR_ACCENT);
    g.fillRoundedRectangle([10, 8, 3, 13], 1.5);
    g.setColour(COLOUR_TEXT);
    g.setFont(FONT_BOLD, 13.0);
    g.drawAlignedText(this.get("text"), [19, 4, 150, 21], "left");
};

for (i = 0; i < NUM_SLOTS; i++)
{
    slotPanels[i].set("text", "Slot " + (i + 1));
    slotPanels[i].setPaintRoutine(paintSlotPanel);
}

// The level meter: the output's peak level, left and right, read every 30 ms (the root chain
// passes the master gain effect's output on unchanged, so these are that effect's peaks).
const var Level = Content.getComponent("Level");
Level.data.left = 0.0;
Level.data.right = 0.0;

// The meter's proportion of a gain factor: -60 dB to 0 dB.
inline function getMeterProportion(gainFactor)
{
    if (gainFactor <= 0.001)
        return 0.0;

    return Math.range((Engine.getDecibelsForGainFactor(gainFactor) + 60.0) / 60.0, 0.0, 1.0);
}

Level.setPaintRoutine(function(g)
{
    var w = this.getWidth();
    var h = this.getHeight();
    var levels = [this.data.left, this.data.right];

    g.setColour(COLOUR_FIELD);
    g.fillRoundedRectangle([0, 0, w, h], 4.0);

    for (channel = 0; channel < 2; channel++)
    {
        var y = 5 + channel * 7;
        var proportion = getMeterProportion(levels[channel]);

        g.setColour(COLOUR_TRACK);
        g.fillRoundedRectangle([6, y, w - 12, 5], 2.0);
        g.setColour(levels[channel] > 0.89 ? COLOUR_HOT : COLOUR_ACCENT);
        g.fillRoundedRectangle([6, y, (w - 12) * proportion, 5], 2.0);
    }
});

Level.setTimerCallback(function()
{
    var left = Engine.getMasterPeakLevel(0);
    var right = Engine.getMasterPeakLevel(1);

    if (left != this.data.left || right != this.data.right)
    {
        this.data.left = left;
        this.data.right = right;
        this.repaint();
    }
});

Level.startTimer(30);

// The presets: the current one's name between the buttons that step through the presets.
const var PresetName = Content.getComponent("PresetName");
const var PresetPrevious = Content.getComponent("PresetPrevious");
const var PresetNext = Content.getComponent("PresetNext");
const var presetHandler = Engine.createUserPresetHandler();

inline function showPresetName()
{
    local name = Engine.getCurrentUserPresetName();
    PresetName.set("text", name == "" ? "No preset" : name);
}

presetHandler.setPostCallback(function(presetFile)
{
    // A preset or a host's state restores the slots' bypass with their modules.
    for (s = 0; s < NUM_SLOTS; s++)
    {
        if (releaseBypassedGate(s))
            showNetworkParameters(s);
    }

    showPresetName();
});

presetHandler.setPostSaveCallback(function(presetFile)
{
    // A preset saved under a new name becomes the current one.
    showPresetName();
});

showPresetName();

// The preset browser lies over the slots, hidden until the musician clicks the preset name:
// "PresetBrowse" is a button over the name label that draws only an outline while the mouse
// is over it, so that the closed interface shows the name as before. A click on a row loads
// that preset (the name and the arrows follow, as after any load); the browser stays open, so
// that the musician can try one preset after another, until the name or the browser's close
// button is clicked. Its "Save Preset" button saves the sound into the current preset, its
// "Add" button saves it as a new preset under the name typed.
const var PresetBrowse = Content.getComponent("PresetBrowse");
const var PresetBrowser = Content.getComponent("PresetBrowser");
const var PresetBrowserClose = Content.getComponent("PresetBrowserClose");

// With an expansion installed, a chooser at the left of the browser's tool row switches
// between the product's own presets and those of each expansion (the browser follows the
// current expansion); the search field moves over to make room for it. Without one, nothing
// about expansions shows.
const var PresetExpansion = Content.getComponent("PresetExpansion");
const var PRODUCT_PRESETS = "Quillmere";

inline function showExpansionChoices()
{
    if (expansionNames.length > 0)
    {
        PresetExpansion.set("items", PRODUCT_PRESETS + "\n" + expansionNames.join("\n"));
        PresetBrowser.set("Data", "{\"SearchBarBounds\": [216, 6, 518, 30]}");
    }
}

showExpansionChoices();

inline function showCurrentExpansion()
{
    local current = expansionHandler.getCurrentExpansion();
    local index = current != undefined ? expansionNames.indexOf(current.getProperties().Name) : -1;
    PresetExpansion.setValue(index + 2);
}

inline function showPresetBrowser(shouldShow)
{
    // An expansion installed while the instrument runs shows when the browser opens next.
    if (shouldShow)
    {
        local known = expansionNames.join("\n");
        expansionHandler.refreshExpansions();
        setExpansionNames(expansionHandler.getExpansionList());

        if (expansionNames.join("\n") != known)
            showExpansionChoices();
    }

    PresetBrowser.set("visible", shouldShow);
    PresetBrowserClose.set("visible", shouldShow);
    PresetExpansion.set("visible", shouldShow && expansionNames.length > 0);

    if (shouldShow && expansionNames.length > 0)
        showCurrentExpansion();
}

//==============================================================================
// The look-and-feel of the controls.

const var laf = Content.createLocalLookAndFeel();
const var knobArc = Content.createPath();
const var knobValueArc = Content.createPath();

// An arc of the knob's ring, between two proportions of it, in a unit square.
inline function setArc(path, from, to)
{
    path.clear();
    path.startNewSubPath(0.0, 0.0);
    path.startNewSubPath(1.0, 1.0);
    path.addArc([0.0, 0.0, 1.0, 1.0], -2.4 + 4.8 * from, -2.4 + 4.8 * to);
}

laf.registerFunction("drawRotarySlider", function(g, obj)
{
    var a = obj.area;
    var size = a[3] - 6;
    var knob = [4, 3, size, size];
    var range = obj.max - obj.min;
    var proportion = range > 0 ? Math.range((obj.value - obj.min) / range, 0.0, 1.0) : 0.0;

    g.setColour(obj.hover ? COLOUR_FIELD_HOVER : COLOUR_FIELD);
    g.fillEllipse(knob);

    setArc(knobArc, 0.0, 1.0);
    g.setColour(COLOUR_TRACK);
    g.drawPath(knobArc, [7, 6, size - 6, size - 6], 3.0);

    // A knob whose range lies evenly around 0 (the balance) shows its value from the middle.
    var from = (obj.min < 0 && obj.min == -obj.max) ? 0.5 : 0.0;

    if (proportion != from)
    {
        setArc(knobValueArc, Math.min(from, proportion), Math.max(from, proportion));
        g.setColour(obj.enabled ? COLOUR_ACCENT : COLOUR_DIM_TEXT);
        g.drawPath(knobValueArc, [7, 6, size - 6, size - 6], 3.0);
    }

    var textX = size + 12;
    g.setColour(COLOUR_TEXT);
    g.setFont(FONT, 13.0);
    g.drawAlignedText(obj.text, [textX, 3, a[2] - textX, 15], "left");
    g.setColour(COLOUR_DIM_TEXT);
    g.setFont(FONT, 12.0);
    g.drawAlignedText(obj.valueAsText, [textX, 18, a[2] - textX, 14], "left");
});

laf.registerFunction("drawComboBox", function(g, obj)
{
    var a = obj.area;

    g.setColour(obj.hover ? COLOUR_FIELD_HOVER : COLOUR_FIELD);
    g.fillRoundedRectangle(a, 4.0);
    g.setColour(obj.hover ? COLOUR_ACCENT : COLOUR_PANEL_EDGE);
    g.drawRoundedRectangle([a[0] + 0.5, a[1] + 0.5, a[2] - 1, a[3] - 1], 4.0, 1.0);
    g.setColour(COLOUR_TEXT);
    g.setFont(FONT, 14.0);
    g.drawAlignedText(obj.text, [a[0] + 10, a[1], a[2] - 40, a[3]], "left");
    g.setColour(COLOUR_ACCENT);
    g.fillTriangle([a[0] + a[2] - 22, a[1] + a[3] / 2 - 3, 10, 6], Math.PI);
});

laf.registerFunction("drawPopupMenuBackground", function(g, obj)
{
    g.setColour(COLOUR_FIELD);
    g.fillRect([0, 0, obj.width, obj.height]);
    g.setColour(COLOUR_PANEL_EDGE);
    g.drawRect([0, 0, obj.width, obj.height], 1.0);
});

laf.registerFunction("drawPopupMenuItem", function(g, obj)
{
    var a = obj.area;

    if (obj.isSeparator)
    {
        g.setColour(COLOUR_PANEL_EDGE);
        g.fillRect([a[0] + 8, a[1] + a[3] / 2, a[2] - 16, 1]);
        return;
    }

    if (obj.isHighlighted)
    {
        g.setColour(COLOUR_ACCENT_SOFT);
        g.fillRoundedRectangle([a[0] + 3, a[1] + 1, a[2] - 6, a[3] - 2], 3.0);
    }

    if (obj.isTicked)
    {
        g.setColour(COLOUR_ACCENT);
        g.fillEllipse([a[0] + 10, a[1] + a[3] / 2 - 3, 6, 6]);
    }

    g.setColour(obj.isActive ? COLOUR_TEXT : COLOUR_DIM_TEXT);
    g.setFont(FONT, 14.0);
    g.drawAlignedText(obj.text, [a[0] + 24, a[1], a[2] - 30, a[3]], "left");
});

// The preset buttons: an arrow to the left or to the right; the button over the preset name
// only outlines the name while the mouse is over it; the browser's close button is a cross.
laf.registerFunction("drawToggleButton", function(g, obj)
{
    var a = obj.area;

    if (obj.text == "Browse")
    {
        if (obj.over || obj.down)
        {
            g.setColour(COLOUR_ACCENT);
            g.drawRect([a[0], a[1], a[2], a[3]], 1.0);
        }

        return;
    }

    g.setColour(obj.down ? COLOUR_ACCENT_SOFT : (obj.over ? COLOUR_FIELD_HOVER : COLOUR_FIELD));
    g.fillRoundedRectangle(a, 4.0);
    g.setColour(obj.over ? COLOUR_ACCENT : COLOUR_PANEL_EDGE);
    g.drawRoundedRectangle([a[0] + 0.5, a[1] + 0.5, a[2] - 1, a[3] - 1], 4.0, 1.0);
    g.setColour(COLOUR_TEXT);

    if (obj.text == "Close")
    {
        var cx = a[0] + a[2] / 2;
        var cy = a[1] + a[3] / 2;
        g.drawLine(cx - 5, cx + 5, cy - 5, cy + 5, 1.5);
        g.drawLine(cx - 5, cx + 5, cy + 5, cy - 5, 1.5);
        return;
    }

    g.fillTriangle([a[0] + a[2] / 2 - 4, a[1] + a[3] / 2 - 5, 8, 10], obj.text == "Previous" ? -0.5 * Math.PI : 0.5 * Math.PI);
});

// The preset browser: a panel like the slots' over the interface's background, its column as
// a dark field like the sample maps' list, and its rows in the text colour, the hovered one a
// shade lighter and the loaded one marked with the accent bar of the slots' titles.
laf.registerFunction("drawPresetBrowserBackground", function(g, obj)
{
    var a = obj.area;

    g.setColour(COLOUR_BACKGROUND);
    g.fillRect(a);
    g.setColour(COLOUR_PANEL);
    g.fillRoundedRectangle(a, 6.0);
    g.setColour(COLOUR_PANEL_EDGE);
    g.drawRoundedRectangle([a[0] + 0.5, a[1] + 0.5, a[2] - 1, a[3] - 1], 6.0, 1.0);
});

laf.registerFunction("drawPresetBrowserColumnBackground", function(g, obj)
{
    var a = obj.area;

    g.setColour(COLOUR_FIELD);
    g.fillRoundedRectangle(a, 4.0);
    g.setColour(COLOUR_PANEL_EDGE);
    g.drawRoundedRectangle([a[0] + 0.5, a[1] + 0.5, a[2] - 1, a[3] - 1], 4.0, 1.0);

    // The hint of an empty list ("Add a Preset", "No results").
    if (obj.text != "")
    {
        g.setColour(COLOUR_DIM_TEXT);
        g.setFont(FONT, 14.0);
        g.drawAlignedText(obj.text, a, "centred");
    }
});

laf.registerFunction("drawPresetBrowserListItem", function(g, obj)
{
    var a = obj.area;

    if (obj.selected || obj.hover)
    {
        g.setColour(obj.hover ? COLOUR_FIELD_HOVER : COLOUR_SELECTED_ROW);
        g.fillRoundedRectangle([a[0] + 2, a[1], a[2] - 4, a[3]], 3.0);
    }

    if (obj.selected)
    {
        g.setColour(COLOUR_ACCENT);
        g.fillRoundedRectangle([a[0] + 8, a[1] + a[3] / 2 - 6.5, 3, 13], 1.5);
    }

    g.setColour(obj.selected ? COLOUR_TEXT : COLOUR_DIM_TEXT);
    g.setFont(obj.selected ? FONT_BOLD : FONT, 14.0);
    g.drawAlignedText(obj.text, [a[0] + 18, a[1], a[2] - 24, a[3]], "left");
});

// The waveform: a dark field with the sound's outline in the accent colour, its played range
// as a soft band with bright edges, and the playback position as a thin line.
laf.registerFunction("drawThumbnailBackground", function(g, obj)
{
    g.setColour(COLOUR_FIELD);
    g.fillRoundedRectangle(obj.area, 4.0);
});

laf.registerFunction("drawThumbnailPath", function(g, obj)
{
    g.setColour(COLOUR_ACCENT_SOFT);
    g.fillPath(obj.path, obj.area);
    g.setColour(COLOUR_ACCENT);
    g.drawPath(obj.path, obj.area, 1.0);
});

laf.registerFunction("drawThumbnailRange", function(g, obj)
{
    var a = obj.area;

    // Only the played range (the first) is drawn; the loop and modulation ranges stay quiet.
    if (obj.rangeIndex != 0)
        return;

    g.setColour(0x0FFFFFFF);
    g.fillRect(a);
    g.setColour(obj.enabled ? COLOUR_ACCENT : COLOUR_DIM_TEXT);
    g.fillRect([a[0], a[1], 2, a[3]]);
    g.fillRect([a[0] + a[2] - 2, a[1], 2, a[3]]);
});

laf.registerFunction("drawThumbnailRuler", function(g, obj)
{
    g.setColour(COLOUR_HOT);
    g.fillRect([obj.xPosition, 0, 1, obj.area[3]]);
});

Waveform.setLocalLookAndFeel(laf);

for (i = 0; i < NUM_SLOTS; i++)
{
    choosers[i].setLocalLookAndFeel(laf);

    for (k = 0; k < NUM_KNOBS; k++)
        knobs[i][k].setLocalLookAndFeel(laf);
}

Gain.setLocalLookAndFeel(laf);
OutputBalance.setLocalLookAndFeel(laf);
PresetPrevious.setLocalLookAndFeel(laf);
PresetNext.setLocalLookAndFeel(laf);
PresetBrowse.setLocalLookAndFeel(laf);
PresetBrowser.setLocalLookAndFeel(laf);
PresetBrowserClose.setLocalLookAndFeel(laf);
PresetExpansion.setLocalLookAndFeel(laf);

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

    if (component == OutputBalance)
    {
        outputGain.setAttribute(outputGain.Balance, value);
        return;
    }

    if (component == SampleMaps)
    {
        // The map that plays already is not loaded again (a load silences the voices).
        if (value >= 0 && value < sampleMaps.length && (value != loadedSampleMap || ! isLoadedSampleMap(value)))
        {
            sampler.loadSampleMap(sampleMaps[value]);
            loadedSampleMap = value;
        }

        return;
    }

    // The name opens the browser and closes it again, as does the browser's close button
    // (pressed: they send 0 again when released).
    if (component == PresetBrowse || component == PresetBrowserClose)
    {
        if (value > 0.5)
            showPresetBrowser(component == PresetBrowse && ! PresetBrowser.get("visible"));

        return;
    }

    // The expansion chooser's first item is the product's own presets.
    if (component == PresetExpansion)
    {
        if (value >= 1)
            Engine.setCurrentExpansion(value >= 2 ? expansionNames[value - 2] : "");

        return;
    }

    // The preset buttons step when pressed (they send 0 again when released).
    if (component == PresetPrevious || component == PresetNext)
    {
        if (value > 0.5)
        {
            if (component == PresetNext)
                Engine.loadNextUserPreset(false);
            else
                Engine.loadPreviousUserPreset(false);
        }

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
