#include "modules/modulators/ui/mpe/MPEPanelModel.h"
#include "update/ValueTreeXmlValidator.h"

#include "complexdata/Table.h"
#include "complexdata/ui/TextClipboard.h"
#include "core/presets/MidiControllerAutomationHandler.h"
#include "frontend/controller/MainController.h"
#include "modules/modulators/ui/mpe/MPEPanel.h"
#include "modules/modulators/ui/mpe/MPEPanelLookAndFeel.h"
#include "update/PatternSearch.h"
#include "update/PresetHandler.h"


namespace kobu
{

namespace mpeModelHelpers
{
    const juce::Identifier processorTag ("Processor");
    const juce::Identifier idAttribute ("ID");

    /** The XML reader descends recursively: a clipboard text that opens elements deeper than
        any module state does is not read as XML at all.
    */
    bool nestsTooDeeply (const juce::String& text)
    {
        constexpr int maxDepth = 256;
        int depth = 0;
        juce::juce_wchar previous = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty();)
        {
            const auto c = p.getAndAdvance();

            if (previous == '<')
            {
                if (c == '/')
                    --depth;
                else if (c != '?' && c != '!')
                    if (++depth > maxDepth)
                        return true;
            }
            else if (previous == '/' && c == '>')
            {
                --depth;
            }

            previous = c;
        }

        return false;
    }
} // namespace mpeModelHelpers

MPEPanelModel::MPEPanelModel (MPEPanel& p)
    : parent (p)
{
}

MPEPanelModel::~MPEPanelModel() = default;

int MPEPanelModel::getNumRows()
{
    auto* data = parent.getMPEData();

    if (data == nullptr)
        return 0;

    const auto n = data->getNumGestures();
    return data->collectUnassignedModulators (false).isEmpty() ? n : n + 1;
}

void MPEPanelModel::paintListBoxItem (int, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    if (rowIsSelected)
    {
        g.setColour (parent.getPanelLookAndFeel().fillColour.withAlpha ((juce::uint8) 0x0d));
        g.fillRect (0, 0, width, height);
    }
}

MPEModulator* MPEPanelModel::getModulatorForRow (int row) const
{
    auto* data = parent.getMPEData();

    if (data == nullptr || ! juce::isPositiveAndBelow (row, data->getNumGestures()))
        return nullptr;

    return dynamic_cast<MPEModulator*> (data->getGesture (row));
}

juce::Component* MPEPanelModel::refreshComponentForRow (int rowNumber, bool, juce::Component* existingComponentToUpdate)
{
    // Rows are never reused: each refresh builds them for the current modulators.
    delete existingComponentToUpdate;

    auto* data = parent.getMPEData();

    if (data == nullptr)
        return nullptr;

    if (rowNumber == data->getNumGestures())
        return new LastRow (parent);

    if (auto* m = getModulatorForRow (rowNumber))
        return new Row (*m, parent);

    return nullptr;
}

void MPEPanelModel::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    auto* m = getModulatorForRow (row);

    if (m == nullptr)
        return;

    if (! e.mods.isRightButtonDown())
    {
        parent.selectModulator (m);
        return;
    }

    // The clipboard is read once, when the menu opens; the item acts on what it showed.
    auto content = std::make_shared<ClipboardContent> (readClipboardText (parent.getClipboard().getText()));
    juce::WeakReference<Processor> weakModulator (m);
    juce::Component::SafePointer<MPEPanel> safePanel (&parent);

    createRowMenu (*content).showMenuAsync (juce::PopupMenu::Options(), [safePanel, weakModulator, content] (int result)
    {
        auto* target = dynamic_cast<MPEModulator*> (weakModulator.get());

        if (safePanel != nullptr && target != nullptr)
            safePanel->getModel().performMenuItem (*target, result, *content);
    });
}

juce::PopupMenu MPEPanelModel::createRowMenu (const ClipboardContent& content) const
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&parent.getPanelLookAndFeel());

    menu.addItem (Reset, "Reset");
    menu.addSeparator();
    menu.addItem (CopyCurve, "Copy Curve Data", true, content.isCurve);
    menu.addItem (PasteCurve, "Paste Curve Data", content.isCurve);
    menu.addSeparator();
    menu.addItem (CopyValues, "Copy MPE values", true, content.xml != nullptr);
    menu.addItem (PasteValues, "Paste values from clipboard", content.xml != nullptr);
    return menu;
}

void MPEPanelModel::performMenuItem (MPEModulator& m, int menuResult, const ClipboardContent& content)
{
    auto& clipboard = parent.getClipboard();

    switch (menuResult)
    {
        case Reset:
            resetModulator (m);
            break;

        case CopyCurve:
            if (auto* t = m.getTable (0))
                clipboard.copyText (t->exportData());
            break;

        case PasteCurve:
            // The text the menu was made for (the clipboard may hold another one by now); the
            // table takes what it can read and refuses the rest.
            if (auto* t = m.getTable (0); t != nullptr && content.isCurve)
            {
                t->restoreData (content.text);
                m.getDispatcher().getOtherSender().sendChangeMessage (Processor::CustomContentChanged, dispatch::dispatchAsync);
            }
            break;

        case CopyValues:
            clipboard.copyText (createValuesText (m.storeAsValueTree()));
            break;

        case PasteValues:
            pasteValues (m, content.xml.get());
            break;

        default:
            break;
    }
}

bool MPEPanelModel::pasteValues (MPEModulator& m, const juce::XmlElement* xml)
{
    if (! isValidValues (xml))
    {
        PresetHandler::showMessageWindow ("No Valid Data", "The clipboard contains no valid MPE data.", PresetHandler::Warning);
        return false;
    }

    // The pasted state keeps this modulator's own ID.
    juce::XmlElement copy (*xml);
    copy.setAttribute (mpeModelHelpers::idAttribute, m.getId());
    const auto state = kobu::ValueTreeXmlValidator::readSafely (copy);

    // Here, on the message thread: the modulator takes the state without waiting for the
    // audio to be suspended.
    m.restoreFromValueTree (state);
    m.getDispatcher().getOtherSender().sendChangeMessage (Processor::CustomContentChanged, dispatch::dispatchAsync);
    return true;
}

void MPEPanelModel::resetModulator (MPEModulator& m)
{
    // At once on the message thread; the modulator retunes its voices' smoothers under their
    // own locks.
    m.resetToDefaults();
}

void MPEPanelModel::deleteKeyPressed (int lastRowSelected)
{
    if (auto* m = getModulatorForRow (lastRowSelected))
        parent.disconnect (*m);

    parent.clearSelection();
}

//==============================================================================
bool MPEPanelModel::isCurveData (const juce::String& text)
{
    // A decimal count followed by at least one dot at the very start, as a table's export
    // begins.
    return PatternSearch::searchRegex ("^[0-9]+\\.+", text);
}

bool MPEPanelModel::isValidValues (const juce::XmlElement* xml)
{
    return xml != nullptr && xml->hasTagName (mpeModelHelpers::processorTag.toString())
           && xml->hasAttribute (mpeModelHelpers::idAttribute.toString());
}

MPEPanelModel::ClipboardContent MPEPanelModel::readClipboardText (const juce::String& text)
{
    ClipboardContent content;
    content.text = text;
    content.isCurve = isCurveData (text);

    if (text.isEmpty() || mpeModelHelpers::nestsTooDeeply (text))
        return content;

    // The XML reader takes some truncated documents without an error: only a document that
    // parsed completely counts.
    juce::XmlDocument document (text);
    auto xml = document.getDocumentElement();

    if (xml != nullptr && document.getLastParseError().isEmpty())
        content.xml = std::move (xml);

    return content;
}

juce::String MPEPanelModel::createValuesText (const juce::ValueTree& state)
{
    auto xml = state.createXml();

    if (xml == nullptr)
        return {};

    auto format = juce::XmlElement::TextFormat();
    format.customEncoding = "UTF-8";
    format.newLineChars = "\n";
    format.lineWrapLength = 60;
    return xml->toString (format);
}

} // namespace kobu
