#pragma once

namespace vantra
{

class NodeBase;
class ObjectWithValueTree;

/** Throws the error "Can't find suitable parent node" (Error::NoParentFound) unless MIDI
    events reach the node: in a polyphonic network, or below a "midichain" container, and in
    either case not below a "no_midi" container (which stops the events whatever lies above or
    below it). Ancestors are told by their "FactoryPath" (a case-sensitive substring test).

    A null node passes. Run where a MIDI-driven node is prepared, and by editors that show the
    failure on the node.
*/
void checkMidiContext (const NodeBase* node);

/** The node behind the owner a node object is initialised with, or null. */
NodeBase* getOwnerNode (void* ownerNode) noexcept;

/** True when the node lies in a network made polyphonic (false for null or no network). */
bool isInPolyphonicNetwork (const NodeBase* node) noexcept;

} // namespace vantra
