/*
 * Draws the front end's piano keys and turns mouse presses into notes in the controller's shared
 * keyboard state. A change in that state comes back as a change message and leads to a repaint.
 * Painting starts in paint, goes through JUCE's own paint to the two note-drawing overrides, and
 * there picks either the key images or the look-and-feel, depending on useCustomGraphics. The
 * mouse handlers offer a press or release to mouseCallback first and then either pass it to JUCE
 * or, in toggle mode, latch the note. Range, channel and key size are forwarded to JUCE's
 * keyboard, with lowKey and hiKey kept here as well.
 */
#include "ui/panels/CustomKeyboard.h"

#include "frontend/controller/MainController.h"
#include "frontend/ui/CustomKeyboardLookAndFeel.h"
#include "identifiers/StaticTypefaces.h"
#include "resources/expansions/Expansion.h"
#include "resources/expansions/ExpansionHandler.h"
#include "resources/expansions/FullInstrumentExpansion.h"
#include "resources/handlers/FileHandlerBase.h"
#include "resources/pools/PoolReference.h"
#include "ui/laf/ScriptedLookAndFeelFactory.h"

namespace kobu
{

namespace customKeyboardHelpers
{
    /** The script's keyboard drawing when the interface script made a look-and-feel, the
        keyboard's own otherwise: never one that cannot draw keys.
    */
    std::unique_ptr<juce::LookAndFeel> createKeyboardLookAndFeel (MainController* mc)
    {
        if (auto scripted = ScriptedLookAndFeelFactory::createIfTheScriptMadeOne (mc))
            return scripted;

        return std::make_unique<CustomKeyboardLookAndFeel>();
    }

    // These bounds hold from construction until setRange or an octave button sets others.
    constexpr int firstShownKey = 9;
    constexpr int lastShownKey = 127;
}

//==============================================================================
CustomKeyboard::CustomKeyboard (MainController* mc)
    : juce::MidiKeyboardComponent (mc->getKeyboardState(), juce::MidiKeyboardComponent::horizontalKeyboard),
      mainController (mc),
      keyboardState (&mc->getKeyboardState())
{
    using namespace customKeyboardHelpers;

    // The A key of the computer keyboard plays note 60.
    setKeyPressBaseOctave (5);

    keyboardState->addChangeListener (this);
    setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xFF000000));

    ownedLookAndFeel = createKeyboardLookAndFeel (mc);

    // Keys are drawn through a cast to LookAndFeelBase. A script's look-and-feel that fails this
    // cast would leave the keys undrawn, so it is replaced here.
    if (dynamic_cast<CustomKeyboardState::LookAndFeelBase*> (ownedLookAndFeel.get()) == nullptr)
        ownedLookAndFeel = std::make_unique<CustomKeyboardLookAndFeel>();

    // JUCE keeps no ownership of the look-and-feel, so ownedLookAndFeel has to outlive its use by
    // this component.
    setLookAndFeel (ownedLookAndFeel.get());
    setOpaque (true);

    juce::MidiKeyboardComponent::setKeyWidth (14.0f);
    setScrollButtonsVisible (false);
    // The range comes before the lowest visible key, because JUCE limits that key to the range in
    // force at the time.
    setAvailableRange (firstShownKey, lastShownKey);
    setLowestVisibleKey (juce::jlimit (firstShownKey, lastShownKey, getLowestVisibleKey()));
}

CustomKeyboard::~CustomKeyboard()
{
    // The component lets go of the look-and-feel before ownedLookAndFeel deletes it, and leaves
    // the shared keyboard state, which belongs to the controller, before its own members go.
    setLookAndFeel (nullptr);
    keyboardState->removeChangeListener (this);
    ownedLookAndFeel.reset();
    upImages.clear();
    downImages.clear();
    mouseCallback = nullptr;
}

//==============================================================================
void CustomKeyboard::setLowestKeyToDisplay (int lowestKey)
{
    // JUCE's keyboard limits it to the shown range, lays out again and announces a change.
    setLowestVisibleKey (lowestKey);
}

void CustomKeyboard::setKeyWidth (float widthInPixels)
{
    // The qualified name is needed: an unqualified call would find this override again and recurse
    // without end. The same holds for the black note length and the MIDI channel.
    juce::MidiKeyboardComponent::setKeyWidth (widthInPixels);
}

void CustomKeyboard::setBlackNoteLengthProportion (float ratio)
{
    juce::MidiKeyboardComponent::setBlackNoteLengthProportion (ratio);
}

void CustomKeyboard::setMidiChannel (int midiChannel)
{
    // A request that differs from the current channel releases the held keys, also when the
    // limit gives the current channel back (0 on channel 1, 20 on channel 16). JUCE's keyboard
    // releases them only on a real change: such a request passes another channel on the way.
    const auto current = getMidiChannel();
    const auto limited = juce::jlimit (1, 16, midiChannel);

    // Asking for 0 on channel 1 goes 1, 2, 1, and asking for 20 on channel 16 goes 16, 1, 16.
    // Asking for 5 on channel 1 skips this step, since the final call is a real change by itself.
    if (midiChannel != current && limited == current)
        juce::MidiKeyboardComponent::setMidiChannel (current == 1 ? 2 : 1);

    juce::MidiKeyboardComponent::setMidiChannel (limited);
}

void CustomKeyboard::setRange (int newLowKey, int newHiKey)
{
    // The two ends are limited separately: a request for -5 to 200 stores 0 and 128, and the keys
    // shown are 0 to 127, the last MIDI note.
    lowKey = juce::jlimit (0, 100, newLowKey);
    hiKey = juce::jlimit (10, 128, newHiKey);

    // JUCE's getters are named explicitly because the overrides in this class return lowKey and
    // hiKey, which were just assigned and would match every time.
    if (juce::MidiKeyboardComponent::getRangeStart() == lowKey && juce::MidiKeyboardComponent::getRangeEnd() == hiKey)
        return;

    // JUCE's keyboard limits the lowest visible key to the range and lays out again.
    setAvailableRange (lowKey, juce::jmin (hiKey, 127));
}

void CustomKeyboard::buttonClicked (juce::Button* b)
{
    lowKey += b->getName() == "OctaveUp" ? 12 : -12;

    // The shown range is rebuilt from the low key alone: with lowKey at 12, "OctaveUp" makes it 24
    // and shows keys 24 to 43.
    const auto start = lowKey;
    const auto end = lowKey + 19;

    if (juce::MidiKeyboardComponent::getRangeStart() == start && juce::MidiKeyboardComponent::getRangeEnd() == end)
        return;

    setAvailableRange (juce::jlimit (0, 127, start), juce::jlimit (0, 127, end));
}

// The first argument is ignored, as this keyboard reports vector graphics in any case. The flat
// flag is stored in the look-and-feel, where isUsingFlatStyle reads it back.
void CustomKeyboard::setUseVectorGraphics (bool, bool useFlatStyle)
{
    if (auto* laf = getKeyboardLookAndFeel())
        laf->useFlatStyle = useFlatStyle;

    if (useFlatStyle)
        setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0x00000000));

    // JUCE does not paint what lies behind an opaque component, so the flag is off in flat style
    // to let the parent show through the transparent white keys.
    setOpaque (! useFlatStyle);
    repaint();
}

bool CustomKeyboard::isUsingFlatStyle() const
{
    auto* laf = dynamic_cast<const CustomKeyboardState::LookAndFeelBase*> (&getLookAndFeel());
    return laf != nullptr && laf->useFlatStyle;
}

void CustomKeyboard::setUseCustomGraphics (bool shouldUseCustomGraphics)
{
    useCustomGraphics = shouldUseCustomGraphics;

    if (! useCustomGraphics)
        return;

    auto* expansions = mainController->getExpansionHandler();

    // Images are loaded through the expansion handler, so without one the keyboard stays with the
    // look-and-feel.
    if (expansions == nullptr)
    {
        useCustomGraphics = false;
        return;
    }

    juce::String prefix ("{PROJECT_FOLDER}");

    // With a full instrument expansion active, the images come from that expansion instead of the
    // project folder.
    if (FullInstrumentExpansion::isFullExpansionType())
        if (auto* current = expansions->getCurrentExpansion())
            prefix = current->getWildcard();

    // The position in each list is the note within the octave, so a second load must not append
    // behind the images of the first.
    upImages.clear();
    downImages.clear();

    const auto load = [&] (const juce::String& name, juce::Array<PooledImage>& list)
    {
        const PoolHelpers::Reference ref (mainController, prefix + "keyboard/" + name + ".png", FileHandlerBase::Images);
        auto image = expansions->loadImageReference (ref);
        // The image is added even when it turns out invalid. That does no harm to the drawing,
        // because a failed load clears useCustomGraphics and drawKeyImage then ignores both lists.
        list.add (image);
        return image && image.getData() != nullptr && image.getData()->isValid();
    };

    // The first image that the pool does not have switches them off: nothing after it is
    // looked up.
    for (int i = 0; i < 12 && useCustomGraphics; ++i)
    {
        if (! load ("up_" + juce::String (i), upImages) || ! load ("down_" + juce::String (i), downImages))
            useCustomGraphics = false;
    }

    repaint();
}

//==============================================================================
void CustomKeyboard::mouseDown (const juce::MouseEvent& e)
{
    if (mouseCallback && mouseCallback (e, true))
        return;

    if (! toggleMode)
    {
        juce::MidiKeyboardComponent::mouseDown (e);
        return;
    }

    // JUCE gives a negative note when the position is not on a key, and such a click changes
    // nothing.
    const auto note = getNoteAndVelocityAtPosition (e.position.roundToInt().toFloat()).note;

    if (note < 0)
        return;

    // The latch has no list of its own: the shared state decides. A key that the host holds on a
    // displayed channel therefore counts as on, and a click sends its note-off.
    if (keyboardState->isNoteOnForChannels (getMidiChannelsToDisplay(), note))
        keyboardState->noteOff (getMidiChannel(), note, 1.0f);
    else
        keyboardState->noteOn (getMidiChannel(), note, 1.0f);
}

void CustomKeyboard::mouseDrag (const juce::MouseEvent& e)
{
    // In toggle mode a drag is dropped, so sliding over the keys does not play or release notes.
    if (! toggleMode)
        juce::MidiKeyboardComponent::mouseDrag (e);
}

void CustomKeyboard::mouseUp (const juce::MouseEvent& e)
{
    if (mouseCallback && mouseCallback (e, false))
        return;

    // Latched keys stay on.
    if (! toggleMode)
        juce::MidiKeyboardComponent::mouseUp (e);
}

//==============================================================================
CustomKeyboardState::LookAndFeelBase* CustomKeyboard::getKeyboardLookAndFeel()
{
    return dynamic_cast<CustomKeyboardState::LookAndFeelBase*> (&getLookAndFeel());
}

void CustomKeyboard::paint (juce::Graphics& g)
{
    // The background goes first because JUCE's paint then draws the keys on top of it through
    // drawWhiteNote and drawBlackNote.
    if (! useCustomGraphics)
        if (auto* laf = getKeyboardLookAndFeel())
            laf->paintKeyboardBackground (g, this, getWidth(), getHeight());

    juce::MidiKeyboardComponent::paint (g);
}

// Returns false to tell the caller to draw the key through the look-and-feel. With custom graphics
// on it returns true even if no valid image is found, and the key is then left blank.
bool CustomKeyboard::drawKeyImage (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<int> area, bool isDown)
{
    if (! useCustomGraphics)
        return false;

    // JUCE draws images with the opacity of the current colour, so what was drawn before could
    // otherwise make the key translucent.
    g.setOpacity (1.0f);

    const auto& list = isDown ? downImages : upImages;
    // Twelve images serve all octaves: note 61 gives index 1, as does note 73.
    const auto index = midiNoteNumber % 12;

    if (juce::isPositiveAndBelow (index, list.size()))
        if (auto* image = list.getReference (index).getData(); image != nullptr && image->isValid())
            g.drawImage (*image, area.toFloat());

    return true;
}

void CustomKeyboard::drawWhiteNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                    bool isDown, bool isOver, juce::Colour, juce::Colour)
{
    const auto r = area.toNearestInt();

    if (! drawKeyImage (midiNoteNumber, g, r, isDown))
        if (auto* laf = getKeyboardLookAndFeel())
            laf->paintWhiteKey (keyboardState, this, midiNoteNumber, g, r.getX(), r.getY(), r.getWidth(), r.getHeight(), isDown, isOver);

    // The label comes after the key so that it lies on top, over an image as well.
    if (showOctaveNumber && midiNoteNumber % 12 == 0)
        drawOctaveLabel (midiNoteNumber, g, r);
}

void CustomKeyboard::drawBlackNote (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<float> area,
                                    bool isDown, bool isOver, juce::Colour)
{
    const auto r = area.toNearestInt();

    if (! drawKeyImage (midiNoteNumber, g, r, isDown))
        if (auto* laf = getKeyboardLookAndFeel())
            laf->paintBlackKey (keyboardState, this, midiNoteNumber, g, r.getX(), r.getY(), r.getWidth(), r.getHeight(), isDown, isOver);
}

void CustomKeyboard::drawOctaveLabel (int midiNoteNumber, juce::Graphics& g, juce::Rectangle<int> area)
{
    // The text grows with the key: a width of 14 gives a font height of about 9.3.
    g.setFont (StaticTypefaces::getDefaultFont (getKeyWidth() / 1.5f));
    g.setColour (juce::Colour (0xFF555555));

    const auto h = area.getHeight();
    // The label sits in the lowest quarter of the key: for a height of 80 it starts 60 below the
    // top and is 20 high.
    g.drawText (getOctaveLabel (midiNoteNumber), area.getX(), area.getY() + h * 3 / 4, area.getWidth(), h / 4,
                juce::Justification::centred, true);
}

juce::String CustomKeyboard::getOctaveLabel (int midiNoteNumber)
{
    if (midiNoteNumber % 12 != 0)
        return {};

    // Middle C (60) is C3, note 0 is C-2.
    return juce::MidiMessage::getMidiNoteName (midiNoteNumber, true, true, 3);
}

} // namespace kobu
