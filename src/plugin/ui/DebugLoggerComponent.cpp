#include "plugin/ui/DebugLoggerComponent.h"

#include "identifiers/StaticTypefaces.h"
#include "ui/laf/AlertWindowLookAndFeel.h"
#include "update/SystemOpener.h"

namespace kobu
{

DebugLoggerComponent::DebugLoggerComponent (DebugLogger& l)
    : logger (l)
{
    logger.addListener (this);

    folderButton = std::make_unique<juce::TextButton> ("Open log folder");
    stopButton = std::make_unique<juce::TextButton> ("Stop & show file");
    levelSelector = std::make_unique<juce::ComboBox> ("Warning Level");

    addAndMakeVisible (*folderButton);
    addAndMakeVisible (*stopButton);
    addAndMakeVisible (*levelSelector);

    // The interface script's look-and-feel when it made one, as the dialogs take it.
    laf = AlertWindowLookAndFeel::createForDialog (logger.getMainController());

    levelSelector->addItem ("Low", 1);
    levelSelector->addItem ("Mid", 2);
    levelSelector->addItem ("High", 3);
    levelSelector->setSelectedId (3, juce::dontSendNotification);

    levelSelector->setLookAndFeel (laf.get());
    levelSelector->addListener (this);

    // The framework's widget colours, which the look-and-feel's combo box reads.
    levelSelector->setColour (KobuColourIds::bgColour, juce::Colour (0x00000000));
    levelSelector->setColour (KobuColourIds::itemColour1, juce::Colour (0x66333333));
    levelSelector->setColour (KobuColourIds::itemColour2, juce::Colour (0xfb111111));
    levelSelector->setColour (KobuColourIds::outlineColour, juce::Colour (0x4cffffff));
    levelSelector->setColour (KobuColourIds::textColour, juce::Colours::white);

    for (auto* b : { folderButton.get(), stopButton.get() })
    {
        b->setLookAndFeel (laf.get());
        b->addListener (this);
        b->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        b->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    }

    startTimer (30);
}

DebugLoggerComponent::~DebugLoggerComponent()
{
    stopTimer();
    logger.removeListener (this);

    levelSelector->setLookAndFeel (nullptr);
    stopButton->setLookAndFeel (nullptr);
    folderButton->setLookAndFeel (nullptr);

    levelSelector = nullptr;
    stopButton = nullptr;
    folderButton = nullptr;
    laf = nullptr;
}

std::function<void (const juce::File&)>& DebugLoggerComponent::getRevealFunction()
{
    static std::function<void (const juce::File&)> reveal = [] (const juce::File& f) { SystemOpener::revealFile (f); };
    return reveal;
}

//==============================================================================
void DebugLoggerComponent::errorsWritten()
{
    flashing = true;
    repaint();
    startTimer (100);
}

void DebugLoggerComponent::timerCallback()
{
    flashing = false;
    stopTimer();
    repaint();
}

void DebugLoggerComponent::buttonClicked (juce::Button* b)
{
    auto& reveal = getRevealFunction();

    if (b == folderButton.get())
    {
        if (reveal)
            reveal (DebugLogger::getLogFolder());
    }
    else if (b == stopButton.get())
    {
        // Copied first: the stop hides this strip, and a listener could replace the file.
        const auto file = logger.getLogFile();
        logger.stopLogging();

        if (reveal && file != juce::File())
            reveal (file);
    }
}

void DebugLoggerComponent::comboBoxChanged (juce::ComboBox* c)
{
    if (c == levelSelector.get())
        logger.setWarningLevel (c->getSelectedItemIndex());
}

//==============================================================================
void DebugLoggerComponent::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    const juce::Rectangle<int> textArea (20, 20, juce::jmax (0, w - 200), juce::jmax (h - 40, 0));

    g.fillAll ((flashing ? juce::Colours::red : juce::Colours::black).withAlpha ((juce::uint8) 0xcc));

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    g.drawLine (0.0f, 0.0f, (float) w, 0.0f, 2.0f);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1a));
    g.setFont (StaticTypefaces::getDefaultFont (40.0f));
    g.drawText ("DEBUG LOG ENABLED", textArea, juce::Justification::centred, true);

    g.setColour (juce::Colours::white);
    g.setFont (StaticTypefaces::getDefaultFont (14.0f));

    const auto text = "# Errors: " + juce::String (logger.getNumWrittenErrors()) + ", Last Error Type: " + logger.getLastErrorTypeText();
    g.drawText (text, textArea, juce::Justification::centredLeft, true);

    g.drawText ("Warning Level:", juce::Rectangle<int> (levelSelector->getX(), 5, 140, 20), juce::Justification::centred, true);
}

void DebugLoggerComponent::resized()
{
    const auto w = getWidth();

    folderButton->setBounds (w - 120, 5, 100, 20);
    stopButton->setBounds (w - 120, 35, 100, 20);
    levelSelector->setBounds (w - 280, 25, 140, 30);
}

} // namespace kobu
