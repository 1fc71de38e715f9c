#pragma once

#include "framework/state/StateChunk.h"
#include "processor/SideEntry.h"

#include <vector>

/** The disc sides as the processor's state element "param" carries them: "side_count", and
    either the single side's saved blocks ("audio_slots_v1", "levels_slots_v1") or one
    "side_entry" per side in a "disc_sides" child.

    Reading trusts nothing: counts, indices and blocks out of range read as no side, the first
    side or no data, and a side that no "side_entry" fills is a new side with the defaults.
*/
struct DiscSideState
{
    /** The most sides a state may hold; more read as this many. */
    static constexpr int maxSides = 8;

    /** A run of unplayed block statistics at the end of a side is saved up to this long (a
        minute); dropLongUnplayedTails leaves out a longer one. */
    static constexpr int unplayedBlocksKept = 60 * 195;

    bool sidesOff = false;
    std::vector<SideEntry> entries; // empty while sides are off
    int selected = 0;
    int mostMarkersRead = 0; // the most different marker times one side's text held, kept or not

    /** One block per side (one while sides are off): block statistics and level records as
        little-endian floats. */
    std::vector<juce::MemoryBlock> statistics, levels;

    /** Per side, statistics still in their saved text (null for none): read leaves a side's
        held-back text undecoded, and write writes such text as it is, in place of the block. */
    std::vector<StateChunk::HeldBack::Value> heldStatistics;

    /** Leaves out the largest blocks, held-back statistics first, then statistics, until the
        encoded blocks fit the budget, so that a state too large to be read back keeps
        everything but that analysis. Returns how many blocks were left out. */
    int fitInto (size_t budgetBytes);

    /** Drops the unplayed records after the last played one from each block, statistics and
        levels, when they last more than a minute: the records span the side's whole length
        (the statistics 24 bytes per 1/195 s), unplayed until the host plays through. Reading
        gives a record that is not there the same emptiness as one saved unplayed. */
    void dropLongUnplayedTails();

    /** The characters encodeBlock writes for a block. */
    static size_t encodedSize (const juce::MemoryBlock& block) noexcept;

    /** Writes the sides into a fresh element: "side_count", and the slots or "disc_sides". */
    void write (juce::XmlElement& element, const ParamController& params) const;

    /** Moves what write put into a scratch element over to the state element: the first old
        "disc_sides" child goes; the slots of an earlier sides-off save stay. Copies no text. */
    static void install (juce::XmlElement& scratch, juce::XmlElement& stateElement);

    /** The names of the elements write puts into the state element. */
    static juce::StringArray elementNames();

    /** The sides of a state element; "side_selected" is read into selected. Statistics that
        the chunk's read held back (held) are taken into heldStatistics, not decoded. */
    static DiscSideState read (const juce::XmlElement& element, const ParamController& params, StateChunk::HeldBack* held = nullptr);

    /** The name of the statistics attribute, whose long values a read may hold back. */
    static juce::String statisticsAttribute();

    /** JUCE's base-64 form: the byte count, ".", then the bytes. */
    static juce::String encodeBlock (const juce::MemoryBlock& block);

    /** Empty unless the byte count is a plain decimal number that the text after it can hold. */
    static juce::MemoryBlock decodeBlock (const juce::String& text);

    /** As decodeBlock, from held-back text, without a copy when the text is plain. */
    static juce::MemoryBlock decodeBlock (const StateChunk::HeldBack::Text& text);

private:
    static juce::MemoryBlock decodeCounted (juce::StringRef text, const juce::String& count, int charactersAfterDot);
};
