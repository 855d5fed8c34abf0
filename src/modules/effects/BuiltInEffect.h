#pragma once

#include "core/effects/EffectProcessor.h"
#include "core/modulation/ModulatorChain.h"
#include "complexdata/Table.h"

#include <array>
#include <atomic>
#include <utility>

namespace kobu
{

//==============================================================================
/** The attribute values of a built-in effect that keeps them as plain numbers: for each index
    the current value, the value that getDefaultValue() reports and an optional documentation
    text.

    The values are atomics, since attributes are set from the message, script or audio thread
    while the audio thread reads them. Attributes are only added while the effect is
    constructed.
*/
class EffectAttributeSet
{
public:
    /** The most attributes one effect keeps here. */
    static constexpr int maxNumAttributes = 32;

    /** Appends an attribute. */
    void add (float initialValue, float defaultValue, const juce::String& documentation = {});

    int size() const noexcept                               { return numAttributes; }
    bool contains (int index) const noexcept                { return juce::isPositiveAndBelow (index, numAttributes); }

    /** The value at the index, 0 outside the set. */
    float get (int index) const noexcept;

    /** Stores a value; indexes outside the set are ignored. */
    void set (int index, float value) noexcept;

    /** The default at the index, 0 outside the set. */
    float getDefault (int index) const noexcept;

    /** The documentation text at the index (empty when there is none). */
    juce::String getDocumentation (int index) const         { return documentation[index]; }

private:
    std::array<std::atomic<float>, maxNumAttributes> values {};
    std::array<float, maxNumAttributes> defaults {};
    juce::StringArray documentation;
    int numAttributes = 0;
};

//==============================================================================
/** The common part of the built-in effects: their attributes in an EffectAttributeSet,
    stored in the state tree under the attribute ids and restored from there, and help texts
    made from the attributes' documentation texts.

    EffectBase is one of MasterEffectProcessor, MonophonicEffectProcessor and
    VoiceEffectProcessor; the constructor arguments are passed on to it. A derived effect adds
    its attributes in index order with addAttribute() after it created its modulation chains,
    and overrides getAttribute() or setInternalAttribute() for attributes that need more than
    a stored number.

    Restoring sets every attribute through setInternalAttribute(); a property that the tree
    lacks restores 0.
*/
template <typename EffectBase>
class BuiltInEffect : public EffectBase
{
public:
    template <typename... Args>
    explicit BuiltInEffect (Args&&... args)
        : EffectBase (std::forward<Args> (args)...)
    {
    }

    float getAttribute (int index) const override                   { return attributes.get (index); }
    float getDefaultValue (int index) const override                { return attributes.getDefault (index); }
    void setInternalAttribute (int index, float value) override     { attributes.set (index, value); }

    juce::ValueTree storeAsValueTree() const override
    {
        auto v = EffectBase::storeAsValueTree();

        for (int i = 0; i < attributes.size(); ++i)
            v.setProperty (this->getAttributeId (i), (double) this->getAttribute (i), nullptr);

        return v;
    }

    void restoreFromValueTree (const juce::ValueTree& v) override
    {
        EffectBase::restoreFromValueTree (v);

        for (int i = 0; i < attributes.size(); ++i)
            this->setInternalAttribute (i, (float) v.getProperty (this->getAttributeId (i), 0.0));
    }

    /** The name, the description and one entry per attribute with its documentation text. */
    ProcessorDocumentation* createDocumentation() const override
    {
        auto* d = new ProcessorDocumentation();
        d->name = this->getName();
        d->description = this->getDescription();

        for (int i = 0; i < this->getNumAttributeIds(); ++i)
        {
            ProcessorDocumentation::Entry e;
            e.index = i;
            e.id = this->getAttributeId (i);
            e.displayName = e.id.toString();
            e.description = attributes.getDocumentation (i);
            d->attributes.add (e);
        }

        return d;
    }

    bool hasTail() const override                                   { return false; }

protected:
    /** Registers the next attribute id with its initial value; the default is the initial
        value unless given.
    */
    void addAttribute (const juce::Identifier& id, float initialValue, const juce::String& documentation = {})
    {
        addAttribute (id, initialValue, initialValue, documentation);
    }

    void addAttribute (const juce::Identifier& id, float initialValue, float defaultValue, const juce::String& documentation = {})
    {
        attributes.add (initialValue, defaultValue, documentation);
        this->addAttributeIds ({ id });
    }

    EffectAttributeSet attributes;
};

//==============================================================================
namespace effectText
{
    /** A chain text converter that calls f (effect, value) while the effect exists and shows
        the value as a percentage once it is gone.
    */
    template <typename EffectType, typename Function>
    ModulatorChain::TextConverter makeConverter (EffectType* effect, Function f)
    {
        const juce::WeakReference<Processor> weakEffect (effect);

        return [weakEffect, f] (float v) -> juce::String
        {
            if (auto* e = dynamic_cast<EffectType*> (weakEffect.get()))
                return f (*e, v);

            return Table::defaultValueToText (v);
        };
    }

    /** A gain factor as decibels with one decimal and " dB", -100 for silence. */
    juce::String gainToDecibelText (float gainFactor);
} // namespace effectText

} // namespace kobu
