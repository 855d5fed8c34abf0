/*
 * Maps MIDI controllers, pitch bend and aftertouch to module parameters, custom automation slots
 * or macros, and saves and restores the mappings as a value tree. The mappings sit in a table of
 * lists, with a row for each MIDI channel and one for any channel, and a list per controller
 * number. The audio path enters through processMidiBuffer, which completes a pending learn first,
 * then looks the controller up and writes the scaled value to its target. The flags hasMappings
 * and learnActive let that path leave early, while edits to the lists are made under the engine's
 * audio lock. A restore reads its entries before taking that lock, and a parked tree, while one is
 * set, is exported in place of the live mappings.
 */
#include "core/presets/MidiControllerAutomationHandler.h"

#include "update/events/CappedMidiAppender.h"
#include "core/modules/ProcessorHelpers.h"
#include "core/presets/AutomationRanges.h"
#include "core/presets/ConverterTextForm.h"
#include "core/presets/CustomAutomationData.h"
#include "core/presets/MacroControlBroadcaster.h"
#include "core/presets/ModuleTreeWalk.h"
#include "core/presets/UserPresetHandler.h"
#include "frontend/controller/MainController.h"
#include "update/threading/ScopedEngineLock.h"
#include "update/threading/ScopedBlockingByDesign.h"

namespace kobu
{

namespace midiAutomationIds
{
    // These names are the stored form of a mapping. Export and restore must use the same spelling:
    // a property that is not found under its name silently takes its default when the tree is
    // read.
    const juce::Identifier MidiAutomation ("MidiAutomation");
    // Used twice: as the type of the child tree that holds one mapping, and as the property in it
    // that holds the controller number.
    const juce::Identifier Controller ("Controller");
    const juce::Identifier Channel ("Channel");
    const juce::Identifier Processor ("Processor");
    const juce::Identifier MacroIndex ("MacroIndex");
    const juce::Identifier Start ("Start");
    const juce::Identifier End ("End");
    const juce::Identifier FullStart ("FullStart");
    const juce::Identifier FullEnd ("FullEnd");
    const juce::Identifier Skew ("Skew");
    const juce::Identifier Interval ("Interval");
    const juce::Identifier Converter ("Converter");
    const juce::Identifier Attribute ("Attribute");
    const juce::Identifier Inverted ("Inverted");
} // namespace midiAutomationIds

namespace midiAutomationHelpers
{
    /** A stored number, or the default when it is missing or not a finite number. */
    static double readNumber (const juce::ValueTree& v, const juce::Identifier& id, double defaultValue)
    {
        if (! v.hasProperty (id))
            return defaultValue;

        // A var that holds text is converted to a number here, so the result can be infinite or
        // NaN. Such a value would pass through the range arithmetic into a parameter, hence the
        // finite test.
        const auto d = (double) v.getProperty (id);
        return std::isfinite (d) ? d : defaultValue;
    }

    /** A stored integer limited to the range, or the default when it is missing or outside. */
    static int readInt (const juce::ValueTree& v, const juce::Identifier& id, int defaultValue, int minValue, int maxValue)
    {
        const auto d = readNumber (v, id, (double) defaultValue);

        // The range is tested while the value is still a double, because casting a double that
        // does not fit into an int is undefined behaviour. A fraction inside the range is cut off:
        // 2.9 becomes 2.
        if (d < (double) minValue || d > (double) maxValue)
            return defaultValue;

        return (int) d;
    }

    /** A stored integer: the default when it is missing, the invalid value when it is there but
        no finite number inside the range (a damaged entry must not turn into a valid one).
    */
    static int readIntOrInvalid (const juce::ValueTree& v, const juce::Identifier& id, int defaultValue,
                                 int minValue, int maxValue, int invalidValue)
    {
        if (! v.hasProperty (id))
            return defaultValue;

        const auto& value = v.getProperty (id);
        double d = 0.0;

        if (value.isString())
        {
            // Trees read from files hold text: only a plain number counts.
            const auto text = value.toString().trim();

            // The characters are checked first because getDoubleValue() stops at the first one it
            // cannot use instead of failing. Without the check "12x" would be read as 12 and "abc"
            // as 0, both of which can be valid numbers. "1e2" passes and gives 100.
            if (text.isEmpty() || ! text.containsOnly ("+-0123456789.eE"))
                return invalidValue;

            d = text.getDoubleValue();
        }
        else if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        {
            d = (double) value;
        }
        else
        {
            // Any other kind of value, such as an array or an object, has no number to read and
            // counts as damaged.
            return invalidValue;
        }

        if (! std::isfinite (d) || d < (double) minValue || d > (double) maxValue)
            return invalidValue;

        return (int) d;
    }

    // Looks the module up by its id, starting at the main synth chain. A null controller or an
    // empty id gives null, so a non-null result also proves that the controller pointer is set.
    static Processor* findModule (MainController* mc, const juce::String& id)
    {
        if (mc == nullptr || id.isEmpty())
            return nullptr;

        return ModuleTreeWalk::findById (mc->getMainSynthChain(), id);
    }
} // namespace midiAutomationHelpers

using AutomationData = MidiControllerAutomationHandler::AutomationData;

//==============================================================================
juce::ValueTree AutomationData::exportAsValueTree() const
{
    using namespace midiAutomationIds;

    juce::ValueTree v (Controller);
    auto* p = processor.get();

    v.setProperty (Controller, (int) position.controller, nullptr);
    // Channels are kept from 0 to 15 in memory but stored as 1 to 16, with -1 for any channel in
    // both forms. Channel index 0 is written as 1 and index 15 as 16; restoreFromValueTree takes
    // the 1 off again.
    v.setProperty (Channel, position.channel == -1 ? -1 : (int) position.channel + 1, nullptr);
    v.setProperty (midiAutomationIds::Processor, p != nullptr ? p->getId() : juce::String(), nullptr);
    v.setProperty (MacroIndex, macroIndex, nullptr);
    v.setProperty (Start, range.start, nullptr);
    v.setProperty (End, range.end, nullptr);
    v.setProperty (FullStart, fullRange.start, nullptr);
    v.setProperty (FullEnd, fullRange.end, nullptr);
    v.setProperty (Skew, range.skew, nullptr);
    v.setProperty (Interval, range.interval, nullptr);
    v.setProperty (Converter, ConverterTextForm::toText (converter), nullptr);

    juce::String attributeText;

    // The target is stored by name where one exists, so that a mapping does not depend on the
    // order of the parameters. The id of a custom automation slot comes first, then the module's
    // own attribute id, and the bare number is used only when the module is gone.
    if (mainController != nullptr)
        if (auto slot = mainController->getUserPresetHandler().getCustomAutomationData (attribute))
            attributeText = slot->id;

    if (attributeText.isEmpty())
        attributeText = p != nullptr ? p->getAttributeId (attribute).toString() : juce::String (attribute);

    v.setProperty (Attribute, attributeText, nullptr);
    v.setProperty (Inverted, inverted, nullptr);
    return v;
}

// Fills this entry from one stored child tree. mainController must be set before the call, since
// modules and custom slots are looked up through it. The module is resolved before the attribute,
// because an attribute name can only be turned into an index with the module at hand.
void AutomationData::restoreFromValueTree (const juce::ValueTree& v)
{
    using namespace midiAutomationIds;
    using midiAutomationHelpers::readNumber;

    // A channel outside -1 and 1 ... 16, or a controller outside -1 ... 16383, names no list:
    // the mapping is then not stored (a missing value takes its default).
    const auto channel = midiAutomationHelpers::readIntOrInvalid (v, Channel, -1, -1, 16, 0);
    // The invalid value 0 becomes -2, which getListFor answers with null, so the handler can count
    // the entry as ignored. Stored 1 gives 0, stored 16 gives 15, a missing channel gives -1 for
    // any channel, and stored 17 ends up as -2.
    position.channel = (int8_t) (channel == -1 ? -1 : (channel >= 1 && channel <= 16 ? channel - 1 : -2));
    position.controller = (int16_t) midiAutomationHelpers::readIntOrInvalid (v, Controller, 1, -1, 16383, -1);

    auto* p = midiAutomationHelpers::findModule (mainController, v.getProperty (midiAutomationIds::Processor).toString());
    processor = p;

    // A mapping without a macro index drives no macro.
    macroIndex = midiAutomationHelpers::readInt (v, MacroIndex, -1, -1, 0xffff);

    const auto attributeText = v.getProperty (Attribute, juce::String (attribute)).toString();

    // A letter in the text marks a name; text without letters is taken as the index itself, so "3"
    // gives attribute 3.
    if (attributeText.containsAnyOf ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") && p != nullptr)
    {
        // mainController needs no check of its own here: findModule returns null without it, and
        // this branch requires a module.
        auto& handler = mainController->getUserPresetHandler();

        // As soon as custom automation slots exist, names are looked up among them only. The
        // module's attribute names count just when there are none, so one name cannot match in
        // both places.
        if (handler.getNumCustomAutomationData() > 0)
        {
            const auto index = handler.getCustomAutomationIndex (attributeText);

            if (index != -1)
                attribute = index;
        }
        else
        {
            const auto index = p->getAttributeIndex (juce::Identifier (attributeText));

            if (index != -1)
                attribute = index;
        }
    }
    else
    {
        attribute = attributeText.getIntValue();
    }

    const auto start = readNumber (v, Start, 0.0);
    const auto end = readNumber (v, End, 0.0);
    const auto skew = readNumber (v, Skew, range.skew);
    const auto interval = readNumber (v, Interval, range.interval);

    converter = ConverterTextForm::fromText (v.getProperty (Converter, juce::String()).toString());

    range = AutomationRanges::makeRange<double> (start, end, interval, skew);
    // Without stored full limits the full range takes the same start and end as the active range.
    // Interval and skew are shared by both ranges.
    fullRange = AutomationRanges::makeRange<double> (readNumber (v, FullStart, start), readNumber (v, FullEnd, end), interval, skew);

    active = true;
    inverted = (bool) v.getProperty (Inverted, false);
}

//==============================================================================
MidiControllerAutomationHandler::AutomationDataIterator::AutomationDataIterator (MidiControllerAutomationHandler& h, bool singleRowOnly)
    : handler (h),
      singleRow (singleRowOnly),
      channel (singleRowOnly ? (uint8_t) 255 : (uint8_t) 0)
{
}

// The channel value 255 is the marker for the any-channel row, not a MIDI channel. Null means that
// the position lies outside the table, which next() treats like a list with nothing left.
MidiControllerAutomationHandler::AutomationList* MidiControllerAutomationHandler::AutomationDataIterator::getCurrentList()
{
    if (channel == 255 && controller < numControllers)
        return &handler.rows[anyChannelRow][controller];

    if (channel < numMidiChannels && controller < numControllers)
        return &handler.rows[channel][controller];

    return nullptr;
}

// Steps to the next entry, row by row and by rising controller number within a row. The index
// always points one past the entry handed out last, which removeCurrent relies on. The entry
// argument may be null to step without reading. The pointer handed out goes stale when its list is
// changed.
bool MidiControllerAutomationHandler::AutomationDataIterator::next (AutomationData** entry)
{
    for (;;)
    {
        if (auto* list = getCurrentList(); list != nullptr && index < (int) list->size())
        {
            if (entry != nullptr)
                *entry = &(*list)[(size_t) index];

            ++index;
            return true;
        }

        // This list is used up, or there is none here: go on with the first entry of the next
        // controller, and at the end of the row with the next channel. Empty lists are passed over
        // by the loop.
        index = 0;
        ++controller;

        if (controller >= numControllers)
        {
            if (singleRow)
                return false;

            controller = 0;
            ++channel;

            if (channel >= numMidiChannels)
                return false;
        }
    }
}

// Erases the entry that next() returned last and moves the index back, so that the one that slides
// into its place is not skipped. In a list of three, after the second entry was returned the index
// is 2; erasing it sets the index to 1, and next() then returns the former third entry. Before the
// first next() it does nothing.
void MidiControllerAutomationHandler::AutomationDataIterator::removeCurrent()
{
    if (auto* list = getCurrentList(); list != nullptr && index > 0 && index <= (int) list->size())
    {
        list->erase (list->begin() + (index - 1));
        --index;
    }
}

MidiControllerAutomationHandler::ControllerPosition MidiControllerAutomationHandler::AutomationDataIterator::getPosition() const noexcept
{
    return { (int8_t) (channel == 255 ? -1 : (int) channel), (int16_t) controller };
}

//==============================================================================
MidiControllerAutomationHandler::MidiControllerAutomationHandler (MainController* mc)
    : SafeChangeBroadcaster ("MIDI Automation"),
      mainController (mc),
      mpeData (mc)
{
    // Room is reserved up front, with the same byte count that processMidiBuffer passes to its
    // appender as the limit, so the audio thread can fill the buffer without growing it.
    scratchMidiBuffer.ensureSize ((size_t) midiRoomBytes);
}

MidiControllerAutomationHandler::~MidiControllerAutomationHandler() = default;

// The single place that turns a position into a list. Channel -1 selects the any-channel row and 0
// to 15 the row of that channel; any other channel or controller number gives null, which callers
// must check for.
MidiControllerAutomationHandler::AutomationList* MidiControllerAutomationHandler::getListFor (ControllerPosition position)
{
    if (! juce::isPositiveAndBelow ((int) position.controller, numControllers))
        return nullptr;

    if (position.channel == -1)
        return &rows[anyChannelRow][(size_t) position.controller];

    if (juce::isPositiveAndBelow ((int) position.channel, numMidiChannels))
        return &rows[(size_t) position.channel][(size_t) position.controller];

    return nullptr;
}

const MidiControllerAutomationHandler::AutomationList* MidiControllerAutomationHandler::getListFor (ControllerPosition position) const
{
    // The const version shares the lookup above. The cast does not let a caller change the list,
    // since the pointer is returned as const again.
    return const_cast<MidiControllerAutomationHandler*> (this)->getListFor (position);
}

//==============================================================================
bool MidiControllerAutomationHandler::handleControllerMessage (const KobuEvent& e)
{
    if (! hasMappings.load())
        return false;

    // Pitch bend and aftertouch carry no controller number, so each has a fixed number of its own
    // and is looked up in the same table as the real controllers.
    const int c = e.isPitchBend() ? pitchBendController
                : e.isAftertouch() ? aftertouchController
                : e.getControllerNumber();

    // Only controller numbers have lists.
    if (! juce::isPositiveAndBelow (c, numControllers))
        return false;

    bool consumed = false;

    // Without per-channel mode the channel of the event is ignored. In that mode the lists of its
    // own channel run first and those of the any-channel row after them, so one message can drive
    // mappings in both.
    if (! perChannelMode || e.getChannel() == 0)
    {
        for (auto& a : rows[anyChannelRow][(size_t) c])
            consumed |= applyControllerValue (e, a);

        return consumed;
    }

    if (e.getChannel() >= 1 && e.getChannel() <= numMidiChannels)
        for (auto& a : rows[(size_t) (e.getChannel() - 1)][(size_t) c])
            consumed |= applyControllerValue (e, a);

    for (auto& a : rows[anyChannelRow][(size_t) c])
        consumed |= applyControllerValue (e, a);

    return consumed;
}

bool MidiControllerAutomationHandler::applyControllerValue (const KobuEvent& e, AutomationData& a)
{
    auto* p = a.processor.get();

    // An unusable mapping reports the event as not consumed, so the message stays in the buffer
    // for whatever comes next.
    if (! a.active || p == nullptr)
        return false;

    // Values that come from MIDI are not sent back to the host.
    const auto previous = mainController->areHostNotificationsEnabled();
    mainController->setHostNotificationsEnabled (false);
    // The guard puts the earlier state back on every way out of the function. It restores the
    // saved value instead of true, so a caller that had already switched notifications off keeps
    // them off.
    const juce::ScopeGuard restoreNotifications { [this, previous] { mainController->setHostNotificationsEnabled (previous); } };

    // Example with a range of 0 to 100, an interval of 1 and no skew: controller value 64 gives 64
    // / 127 = 0.504, then 50.4, which snaps to 50. Inverted, value 127 gives 0 and so the start of
    // the range.
    auto v = (double) e.getControllerValue() / 127.0;

    if (a.inverted)
        v = 1.0 - v;

    auto x = a.range.convertFrom0to1 (juce::jlimit (0.0, 1.0, v));
    x = a.range.snapToLegalValue (x);

    if (a.macroIndex == -1)
    {
        const auto f = (float) x;

        // Neighbouring controller values can snap to the same step, and only a change is passed
        // on. lastValue is what this mapping sent last, not the present value of the parameter.
        if (f != a.lastValue)
        {
            auto& presetHandler = mainController->getUserPresetHandler();

            // With the custom data model the attribute is the index of a custom automation slot;
            // otherwise it is an attribute index of the module.
            if (presetHandler.isUsingCustomDataModel())
                presetHandler.setCustomAutomationValue (a.attribute, f, dispatch::dispatchSync);
            else
                p->setAttribute (a.attribute, f, dispatch::dispatchSync);

            a.lastValue = f;
        }
    }
    else if (auto* macros = mainController->getMacroManager())
    {
        if (auto* slot = macros->getMacroControlData (a.macroIndex))
        {
            // A macro receives the raw controller value from the event. The range and the
            // inversion worked out above apply to direct parameter mappings only.
            slot->setValue ((float) e.getControllerValue());
            macros->sendMacroChangeMessage();
        }
    }

    // The answer does not depend on whether the value changed: a repeated value is still taken out
    // of the buffer when mapped controllers are to be consumed.
    return consumeMappedControllers;
}

void MidiControllerAutomationHandler::processMidiBuffer (juce::MidiBuffer& midiMessages)
{
    if (! hasMappings.load() && ! learnActive.load())
        return;

    scratchMidiBuffer.clear();
    CappedMidiAppender kept (scratchMidiBuffer, midiRoomBytes);
    bool anyConsumed = false;

    for (const auto metadata : midiMessages)
    {
        const auto* data = metadata.data;
        // The mask removes the channel from the status byte, so 0xb0 to 0xbf all match. The length
        // test comes first and covers the read of data[1] below. Other messages are kept as they
        // are.
        const bool isController = metadata.numBytes >= 3 && (data[0] & 0xf0) == 0xb0;

        if (isController)
        {
            // The learn runs before the lookup, so the message that completes it already moves the
            // newly mapped parameter.
            if (learnActive.load())
            {
                // Storing the mapping copies its converter and range, and the interface is
                // told through a posted message: once per learn gesture, never in a block
                // without one.
                const ScopedBlockingByDesign blocking ("MIDI learn");
                // The low four bits are the channel counted from 0: status 0xb2 gives 2, which an
                // export writes as 3.
                const auto channel = (int8_t) (perChannelMode ? (data[0] & 0x0f) : -1);
                completeMidiLearn ({ channel, (int16_t) (data[1] & 0x7f) });
            }

            if (handleControllerMessage (KobuEvent (metadata.getMessage())))
            {
                anyConsumed = true;
                continue;
            }
        }

        kept.add (data, metadata.numBytes, metadata.samplePosition);
    }

    // The incoming buffer is replaced only if a message was consumed. Otherwise it is left
    // untouched and the copy is dropped at the start of the next call that gets this far.
    if (anyConsumed)
        midiMessages.swapWith (scratchMidiBuffer);
}

//==============================================================================
void MidiControllerAutomationHandler::setPendingLearnTarget (Processor* p, int attributeIndex, juce::NormalisableRange<double> range,
                                                             const ValueToTextConverter& converter, int macroIndex)
{
    ScopedEngineLock sl (mainController->getEngineLocks(), LockHelpers::Type::AudioLock);

    pendingLearn.mainController = mainController;
    pendingLearn.processor = p;
    pendingLearn.attribute = attributeIndex;
    pendingLearn.range = range;
    // fullRange keeps the limits given at learn time, while setNewRangeForParameter later changes
    // only the active range.
    pendingLearn.fullRange = range;
    pendingLearn.macroIndex = macroIndex;
    pendingLearn.converter = converter;
    pendingLearn.active = true;
    // Set last, once the target is complete, because the audio thread tests this flag before it
    // takes the lock.
    learnActive.store (true);
}

bool MidiControllerAutomationHandler::completeMidiLearn (ControllerPosition position)
{
    const int c = position.controller;

    // An empty controller set means that no filter is in use. A controller outside a non-empty set
    // is refused and the learn stays armed, so the user can simply move another one.
    if (! popupControllers.isZero() && (c < 0 || c > popupControllers.getHighestBit() || ! popupControllers[c]))
        return false;

    {
        ScopedEngineLock sl (mainController->getEngineLocks(), LockHelpers::Type::AudioLock);

        // Tested again under the lock, since a cancel or a clear may have ended the learn after
        // the caller read learnActive.
        if (! pendingLearn.active)
            return false;

        pendingLearn.position = position;

        if (oneMappingPerController)
        {
            if (perChannelMode)
            {
                if (juce::isPositiveAndBelow (c, numControllers))
                    rows[anyChannelRow][(size_t) c].clear();
            }
            else if (auto* list = getListFor (position))
            {
                list->clear();
            }
        }

        if (auto* list = getListFor (position))
            list->push_back (pendingLearn);

        pendingLearn = {};
        learnActive.store (false);
        hasMappings.store (true);
    }

    // Sent after the lock is released, so it is not held while the listeners are being notified.
    sendAsynchronousChangeMessage();
    return true;
}

void MidiControllerAutomationHandler::cancelPendingLearn()
{
    ScopedEngineLock sl (mainController->getEngineLocks(), LockHelpers::Type::AudioLock);
    pendingLearn = {};
    learnActive.store (false);
}

MidiControllerAutomationHandler::AutomationData MidiControllerAutomationHandler::getPendingLearn() const
{
    ScopedEngineLock sl (mainController->getEngineLocks(), LockHelpers::Type::AudioLock);
    // The copy is made while the lock is still held, so it cannot mix two learn targets.
    return pendingLearn;
}

//==============================================================================
MidiControllerAutomationHandler::ControllerPosition MidiControllerAutomationHandler::findControllerForParameter (const Processor* p, int attributeIndex) const
{
    if (! hasMappings.load())
        return {};

    for (int c = 0; c < numControllers; ++c)
        for (const auto& a : rows[anyChannelRow][(size_t) c])
            if (a.processor.get() == p && a.attribute == attributeIndex)
                return { -1, (int16_t) c };

    return {};
}

void MidiControllerAutomationHandler::removeMappingsForParameter (const Processor* p, int attributeIndex, juce::NotificationType n)
{
    {
        ScopedEngineLock sl (mainController->getEngineLocks(), LockHelpers::Type::AudioLock);

        AutomationDataIterator it (*this);
        AutomationData* a = nullptr;

        while (it.next (&a))
            if (a->processor.get() == p && a->attribute == attributeIndex)
                it.removeCurrent();
    }

    refreshHasMappings();

    if (n == juce::sendNotification)
        sendAsynchronousChangeMessage();
}

// Finds the mapping with the given number, counted in iterator order, so numbers shift when
// mappings are added or removed. The pointer leads into a list: whoever writes through it must
// take the audio lock before this call and hold it until the write is done.
MidiControllerAutomationHandler::AutomationData* MidiControllerAutomationHandler::findMapping (int n)
{
    if (! hasMappings.load() || n < 0)
        return nullptr;

    AutomationDataIterator it (*this);
    AutomationData* a = nullptr;

    for (int i = 0; it.next (&a); ++i)
        if (i == n)
            return a;

    return nullptr;
}

// Returns a number that findMapping and getMappingAtIndex understand, as all of them count in the
// same iterator order. midiChannel counts from 1 and a negative one matches any channel: an entry
// with channel index 2 matches midiChannel 3, and an entry for any channel matches them all.
int MidiControllerAutomationHandler::getIndexOfFirstMapping (int midiChannel, int controllerNumber) const
{
    if (! hasMappings.load())
        return -1;

    AutomationDataIterator it (const_cast<MidiControllerAutomationHandler&> (*this));
    AutomationData* a = nullptr;

    for (int i = 0; it.next (&a); ++i)
    {
        const auto entryChannel = (int) a->position.channel;

        if ((int) a->position.controller == controllerNumber
             && (midiChannel < 0 || entryChannel < 0 || entryChannel + 1 == midiChannel))
            return i;
    }

    return -1;
}

MidiControllerAutomationHandler::AutomationData MidiControllerAutomationHandler::getMappingAtIndex (int n) const
{
    if (auto* a = const_cast<MidiControllerAutomationHandler&> (*this).findMapping (n))
        return *a;

    return {};
}

bool MidiControllerAutomationHandler::setNewRangeForParameter (int n, juce::NormalisableRange<double> newRange)
{
    if (! hasMappings.load() || n < 0)
        return false;

    // Taken before the lookup, so that the list cannot change between finding the entry and
    // writing to it.
    ScopedEngineLock sl (mainController->getEngineLocks(), LockHelpers::Type::AudioLock);

    auto* a = findMapping (n);

    if (a != nullptr)
        a->range = newRange;

    return a != nullptr;
}

bool MidiControllerAutomationHandler::setParameterInverted (int n, bool shouldBeInverted)
{
    if (! hasMappings.load() || n < 0)
        return false;

    ScopedEngineLock sl (mainController->getEngineLocks(), LockHelpers::Type::AudioLock);

    auto* a = findMapping (n);

    if (a != nullptr)
        a->inverted = shouldBeInverted;

    return a != nullptr;
}

// Goes back to the empty state: besides the mappings this ends a pending learn and switches
// per-channel mode off.
void MidiControllerAutomationHandler::clear()
{
    {
        // The audio thread walks these lists: they change only while it is kept out.
        ScopedEngineLock sl (mainController->getEngineLocks(), LockHelpers::Type::AudioLock);

        perChannelMode = false;

        for (auto& row : rows)
            for (auto& list : row)
                list.clear();

        pendingLearn = {};
        learnActive.store (false);
        hasMappings.store (false);
    }

    sendAsynchronousChangeMessage();
}

void MidiControllerAutomationHandler::refreshHasMappings()
{
    ScopedEngineLock sl (mainController->getEngineLocks(), LockHelpers::Type::AudioLock);

    bool found = false;

    for (const auto& list : rows[anyChannelRow])
    {
        for (const auto& a : list)
        {
            if (a.active)
            {
                found = true;
                break;
            }
        }

        if (found)
            break;
    }

    hasMappings.store (found);
}

// Returns a copy, so the caller can read it without holding the lock. A position outside the table
// gives an empty list.
MidiControllerAutomationHandler::AutomationList MidiControllerAutomationHandler::getMappingsAt (ControllerPosition position) const
{
    ScopedEngineLock sl (mainController->getEngineLocks(), LockHelpers::Type::AudioLock);

    if (auto* list = getListFor (position))
        return *list;

    return {};
}

//==============================================================================
juce::Identifier MidiControllerAutomationHandler::getUserPresetStateId() const
{
    return midiAutomationIds::MidiAutomation;
}

juce::ValueTree MidiControllerAutomationHandler::exportAsValueTree() const
{
    {
        ReadWriteSpinLock::ScopedReadLock sl (parkedTreeLock);

        // A ValueTree is a reference to shared data, so a deep copy is handed out; edits to the
        // result would otherwise reach the parked tree. The read lock ends with this block and is
        // not held together with the engine lock below.
        if (parkedTree.isValid())
            return parkedTree.createCopy();
    }

    juce::ValueTree v (midiAutomationIds::MidiAutomation);

    ScopedEngineLock sl (mainController->getEngineLocks(), LockHelpers::Type::AudioLock);

    for (const auto& list : rows[anyChannelRow])
        for (const auto& a : list)
            if (a.active && a.processor.get() != nullptr)
                v.addChild (a.exportAsValueTree(), -1, nullptr);

    return v;
}

void MidiControllerAutomationHandler::restoreFromValueTree (const juce::ValueTree& v)
{
    // A tree of another type is ignored before anything is cleared, so the present mappings
    // survive it.
    if (! v.hasType (midiAutomationIds::MidiAutomation))
        return;

    // The entries are read (which looks up modules) before the audio thread is kept out.
    std::vector<AutomationData> entries;
    int numIgnored = 0;
    entries.reserve ((size_t) v.getNumChildren());

    for (const auto& child : v)
    {
        AutomationData a;
        // Must come before the restore, which finds the module and the attribute through this
        // pointer.
        a.mainController = mainController;
        a.restoreFromValueTree (child);
        entries.push_back (std::move (a));
    }

    {
        ScopedEngineLock sl (mainController->getEngineLocks(), LockHelpers::Type::AudioLock);

        perChannelMode = false;

        for (auto& row : rows)
            for (auto& list : row)
                list.clear();

        pendingLearn = {};
        learnActive.store (false);
        hasMappings.store (false);

        for (auto& a : entries)
        {
            // Null here means that the entry's position was marked invalid on reading or lies
            // beyond the controller table. The count is reported once the lock is released, so the
            // message text is not built while the audio thread waits.
            if (auto* list = getListFor (a.position))
                list->push_back (std::move (a));
            else
                ++numIgnored;
        }
    }

    if (numIgnored > 0)
        mainController->getConsoleHandler().addConsoleMessage ("MIDI automation: "
                                                                 + (numIgnored == 1 ? juce::String ("a stored mapping names")
                                                                                    : juce::String (numIgnored) + " stored mappings name")
                                                                 + " a controller or channel outside the table and "
                                                                 + (numIgnored == 1 ? "was" : "were") + " not restored",
                                                               MainController::CodeHandler::Error, nullptr);

    // During an internal preset load the listeners have been called by the time this returns; in
    // other cases the change is announced later.
    if (mainController->getUserPresetHandler().isInternalPresetLoad())
        sendSynchronousChangeMessage();
    else
        sendAsynchronousChangeMessage();

    refreshHasMappings();
}

void MidiControllerAutomationHandler::setParkedTree (const juce::ValueTree& v)
{
    ReadWriteSpinLock::ScopedWriteLock sl (parkedTreeLock);
    parkedTree = v;
}

juce::ValueTree MidiControllerAutomationHandler::getParkedTree() const
{
    ReadWriteSpinLock::ScopedReadLock sl (parkedTreeLock);
    return parkedTree;
}

void MidiControllerAutomationHandler::restoreFromParkedTree()
{
    // This local reference keeps the tree's data alive after the member is emptied below.
    const auto parked = getParkedTree();

    if (parked.isValid())
    {
        // The parked tree is emptied first, so that the restore does not export it back.
        setParkedTree ({});
        restoreFromValueTree (parked);
    }

    setParkedTree ({});
}

//==============================================================================
juce::Array<MidiControllerAutomationHandler::PopupEntry> MidiControllerAutomationHandler::getPopupEntries (const Processor* p, int attributeIndex) const
{
    juce::Array<PopupEntry> entries;
    const auto assigned = findControllerForParameter (p, attributeIndex);

    ScopedEngineLock sl (mainController->getEngineLocks(), LockHelpers::Type::AudioLock);

    for (int c = 0; c < numControllers; ++c)
    {
        // The same filter as in completeMidiLearn, so the menu offers just those controllers that
        // a learn would accept. An empty set shows them all.
        if (! popupControllers.isZero() && ! popupControllers[c])
            continue;

        PopupEntry e;
        e.controller = c;
        // Controllers beyond the end of the name list get a generic text, for example "CC#74".
        e.text = controllerNameList.size() > c ? controllerNameList[c] : "CC#" + juce::String (c);
        e.enabled = true;

        // With one mapping per controller, an entry in any row is enough to disable the
        // controller, whatever its channel.
        if (oneMappingPerController)
            for (const auto& row : rows)
                if (! row[(size_t) c].empty())
                    e.enabled = false;

        e.ticked = ! assigned.isEmpty() && assigned.controller == c && assigned.channel >= -1 && assigned.channel < numMidiChannels;
        entries.add (e);
    }

    return entries;
}

//==============================================================================
juce::String getMPEDisplayName (const juce::String& moduleId)
{
    // Makes a readable name from a module id by dropping "MPE" and splitting at capitals:
    // "MPEGlobalFilter" gives "Global Filter".
    const auto stripped = moduleId.replace ("MPE", "");
    juce::String result;

    // A character counts as upper case if lowering it changes it, so digits and signs do not.
    auto isUpper = [] (juce::juce_wchar c) { return juce::CharacterFunctions::toLowerCase (c) != c; };

    juce::juce_wchar previous = 0;

    for (auto t = stripped.getCharPointer(); ! t.isEmpty(); ++t)
    {
        const auto c = *t;

        // A space is added only where a capital follows a character that is not one, which keeps
        // runs of capitals together: "FilterLFO" gives "Filter LFO". The zero start value prevents
        // a space in front of the first letter.
        if (previous != 0 && isUpper (c) && ! isUpper (previous))
            result << ' ';

        result << juce::String::charToString (c);
        previous = c;
    }

    return result;
}

} // namespace kobu
