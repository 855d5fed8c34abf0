#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace juce
{
    class AudioDeviceManager;
}

namespace kobu
{

class MainController;
class AudioProcessorDriver;
class GlobalKobuLookAndFeel;
class BlackTextButtonLookAndFeel;

/** The end user's settings page: a column of labelled selectors and buttons that work directly
    on the plug-in's global settings and, in a stand-alone host, on its audio driver.

    The rows, from the top: the audio driver, device, output pair, buffer size and sample rate
    (filled by a stand-alone host; a plug-in shows them empty unless its panel hides them), the
    global tempo, the interface zoom, OpenGL, the streaming mode ("Fast - SSD", "Slow - HDD") and
    the voice amount ("256 voices" ... "32 voices"), then the buttons "Clear MIDI CC", "Change
    sample folder location" (with the sample folder's path below it) and "Toggle Debug Mode".

    Every change is written to the main controller's settings at once; the values reach
    "GeneralSettings.xml" when the instance ends. Which rows show and which zoom factors are
    offered is set by its panel (CustomSettingsWindowPanel, "CustomSettings"); a window made
    without a panel hides the OpenGL row and is 320 x 400. Rows lie 40 pixels apart from y 10.

    Message thread only.
*/
class CustomSettingsWindow : public juce::Component,
                             public juce::ComboBox::Listener,
                             public juce::Button::Listener
{
public:
    /** The rows, in the order the panel's properties name them. */
    enum Row
    {
        Driver = 0,
        Device,
        Output,
        BufferSize,
        SampleRate,
        GlobalBPM,
        ScaleFactor,
        UseOpenGL,
        StreamingMode,
        VoiceAmountMultiplier,
        ClearMidiCC,
        SampleLocation,
        DebugMode,
        numRows
    };

    /** The colour of the labels. */
    static constexpr int labelColourId = 0xf1244;

    /** The background colour that the panel hands on. */
    static constexpr int backgroundColourId = 0xf1242;

    /** Builds the controls and, with buildMenus, fills the lists from the current settings. */
    CustomSettingsWindow (MainController* mc, bool buildMenus);
    ~CustomSettingsWindow() override;

    //==============================================================================
    /** Refills the zoom, streaming, voice and OpenGL lists and selects the current values
        (without notifications).
    */
    void rebuildMenus();

    /** Refills the zoom list from the zoom factors ("125%" for 1.25) and selects the factor of
        the settings, or nothing when it is not among them.
    */
    void rebuildScaleFactorList();

    /** Replaces the zoom factors offered (the list is not refilled). */
    void setScaleFactorList (const juce::Array<juce::var>& newList)     { scaleFactorList = newList; }
    const juce::Array<juce::var>& getScaleFactorList() const noexcept   { return scaleFactorList; }

    /** The zoom factor at the index, or void outside the list. */
    juce::var getScaleFactorEntry (int index) const;

    /** Makes the device manager's outputs exactly the channels 2 * pairIndex and
        2 * pairIndex + 1 and applies the setup.
    */
    static void setOutputChannelPair (juce::AudioDeviceManager& deviceManager, int pairIndex);

    //==============================================================================
    void setRowVisible (Row row, bool shouldBeVisible);
    bool isRowVisible (Row row) const noexcept                  { return rowFlags[(size_t) row]; }

    /** The ids of the panel's properties for the rows, then "ScaleFactorList". */
    static const std::array<juce::Identifier, numRows + 1>& getPropertyIds();

    void setLabelFont (const juce::Font& f)                     { font = f; repaint(); }
    juce::Font getLabelFont() const                             { return font; }

    //==============================================================================
    /** The selector or button of a row (the sample location row's button). */
    juce::ComboBox* getComboBox (Row row) const noexcept;
    juce::TextButton* getButton (Row row) const noexcept;

    /** The rectangle in which paint() writes the sample folder's path (empty when the row is
        hidden).
    */
    juce::Rectangle<int> getSampleFolderTextArea() const noexcept { return sampleFolderTextArea; }

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* b) override;
    void comboBoxChanged (juce::ComboBox* box) override;

private:
    AudioProcessorDriver* getDriver() const noexcept;
    void relocateSampleFolder (const juce::File& chosen);
    void reapplyVoiceLimits();

    MainController* mainController = nullptr;

    std::unique_ptr<GlobalKobuLookAndFeel> laf;
    std::unique_ptr<BlackTextButtonLookAndFeel> buttonLaf;
    std::unique_ptr<juce::LookAndFeel> scriptLaf;
    juce::Font font;

    std::array<bool, numRows> rowFlags {};
    juce::Array<juce::var> scaleFactorList;
    juce::Rectangle<int> sampleFolderTextArea;

    std::unique_ptr<juce::ComboBox> driverList, deviceList, outputList, bufferSizeList, sampleRateList,
                                    globalBpmList, openGlList, scaleFactorBox, diskModeList, voiceAmountList;

    std::unique_ptr<juce::TextButton> clearMidiLearn, relocateButton, debugButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomSettingsWindow)
};

} // namespace kobu
