#pragma once

namespace kobu
{

/** What a keyboard panel configures on the keyboard it holds, whether that is the standard
    on-screen keyboard or the MPE keyboard: the shown range, key sizes, the drawing style,
    toggle mode and the MIDI channel.
*/
class KeyboardBase
{
public:
    virtual ~KeyboardBase() = default;

    virtual bool isMPEKeyboard() const noexcept = 0;

    virtual void setLowestKeyToDisplay (int lowestKey) = 0;
    virtual float getKeyWidth() const = 0;
    virtual bool isShowingOctaveNumbers() const = 0;
    virtual int getRangeStart() const = 0;
    virtual int getRangeEnd() const = 0;
    virtual bool isUsingCustomGraphics() const noexcept = 0;
    virtual float getBlackNoteLengthProportion() const = 0;
    virtual bool isToggleModeEnabled() const noexcept = 0;
    virtual int getMidiChannel() const = 0;

    virtual void setUseCustomGraphics (bool shouldUseCustomGraphics) = 0;
    virtual void setRange (int lowKey, int hiKey) = 0;
    virtual void setKeyWidth (float widthInPixels) = 0;
    virtual void setShowOctaveNumber (bool shouldShowOctaveNumber) = 0;
    virtual void setBlackNoteLengthProportion (float ratio) = 0;
    virtual void setEnableToggleMode (bool isOn) = 0;
    virtual void setMidiChannel (int midiChannel) = 0;

    /** The first flag is kept for stored layouts; keyboards always draw vector keys. */
    virtual void setUseVectorGraphics (bool shouldUseVectorGraphics, bool useFlatStyle) = 0;
    virtual bool isUsingVectorGraphics() const = 0;
    virtual bool isUsingFlatStyle() const = 0;
};

} // namespace kobu
