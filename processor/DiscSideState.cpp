/*
 * Converts the disc sides between memory and the XML of the saved state, with each side's analysis
 * blocks as base-64 text. read builds a state from an element, write fills a scratch element, and
 * install moves that result into the real one. dropLongUnplayedTails and fitInto shrink the state
 * itself, so they take effect only when called before write. A side's statistics may stay
 * undecoded in heldStatistics, and such text takes precedence over the side's block when written.
 */
#include "processor/DiscSideState.h"

#include "processor/TimeText.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace
{
const juce::Identifier sideCountId ("side_count");
const juce::Identifier sideSelectedId ("side_selected");
const juce::Identifier statisticsId ("audio_slots_v1");
const juce::Identifier levelsId ("levels_slots_v1");
const juce::Identifier entryIndexId ("ActiveDiscSide");
const juce::String discSidesTag ("disc_sides");
const juce::String sideEntryTag ("side_entry");

// Each base-64 character carries six bits.
constexpr int bitsPerCharacter = 6;

// The saved records: block statistics, six little-endian floats per 1/195 s; level records,
// four per 3 s. Unplayed records are saved as -1.0 values.
struct RecordForm
{
    // perMinute counts whole records, not floats or bytes.
    size_t floats, perMinute;
};

// A minute is 60 * 195 = 11700 statistics records of 24 bytes, or 20 level records of 16 bytes.
constexpr RecordForm statisticsForm { 6, DiscSideState::unplayedBlocksKept }, levelsForm { 4, 60 / 3 };

/** Cuts the unplayed records off the end of a saved block when they last more than a minute.
    A shorter run stays, as it always was; a longer one is left out, so that an unplayed side
    costs nothing however long it is. */
void dropLongUnplayedTail (juce::MemoryBlock& block, RecordForm form)
{
    static constexpr std::uint8_t unplayed[] = { 0x00, 0x00, 0x80, 0xbf }; // -1.0f
    const auto recordBytes = form.floats * sizeof (unplayed);
    auto size = block.getSize();

    // A partial record at the end reads as data padded with zeros: such a block stays.
    if (size % recordBytes != 0)
        return;

    const auto* bytes = static_cast<const std::uint8_t*> (block.getData());

    // The bytes are compared as saved, so the test does not depend on the machine's byte order.
    // One value other than -1.0 makes the whole record a played one.
    const auto isUnplayed = [&] (size_t offset)
    {
        for (size_t i = 0; i < recordBytes; ++i)
            if (bytes[offset + i] != unplayed[i % sizeof (unplayed)])
                return false;

        return true;
    };

    // The walk goes back from the end and stops at the first played record, so unplayed gaps
    // before it are kept.
    while (size > 0 && isUnplayed (size - recordBytes))
        size -= recordBytes;

    // The run goes as a whole or not at all: 20 unplayed level records stay, while 21 are all
    // dropped.
    if ((block.getSize() - size) / recordBytes > form.perMinute)
        block.setSize (size);
}

const juce::MemoryBlock& blockOrEmpty (const std::vector<juce::MemoryBlock>& blocks, size_t index)
{
    // The function returns a reference, so the empty block has to outlive the call.
    static const juce::MemoryBlock empty;
    return index < blocks.size() ? blocks[index] : empty;
}

StateChunk::HeldBack::Value heldOrNull (const std::vector<StateChunk::HeldBack::Value>& held, size_t index)
{
    return index < held.size() ? held[index] : nullptr;
}

juce::String statisticsText (const DiscSideState& state, size_t index)
{
    // Held text goes back out without a decode and a new encode. The side's block is empty in that
    // case and would save as no data.
    if (const auto held = heldOrNull (state.heldStatistics, index))
        return StateChunk::HeldBack::resolve (*held);

    return DiscSideState::encodeBlock (blockOrEmpty (state.statistics, index));
}

/** The side's statistics: decoded, or taken undecoded when the read held them back. */
juce::MemoryBlock readStatistics (const juce::String& text, StateChunk::HeldBack* held, StateChunk::HeldBack::Value& heldText)
{
    // A null from take means that this text was not held back, and it is decoded as usual.
    if (held != nullptr)
        if ((heldText = held->take (text)) != nullptr)
            return {};

    return DiscSideState::decodeBlock (text);
}
} // namespace

juce::String DiscSideState::statisticsAttribute() { return statisticsId.toString(); }

juce::String DiscSideState::encodeBlock (const juce::MemoryBlock& block)
{
    return block.toBase64Encoding();
}

juce::MemoryBlock DiscSideState::decodeBlock (const juce::String& text)
{
    const auto dot = text.indexOfChar ('.');

    // A dot at position 0 has no count before it, and -1 means there is no dot at all.
    if (dot <= 0)
        return {};

    return decodeCounted (text, text.substring (0, dot), text.length() - dot - 1);
}

juce::MemoryBlock DiscSideState::decodeBlock (const StateChunk::HeldBack::Text& text)
{
    if (! text.isPlain())
        return decodeBlock (StateChunk::HeldBack::resolve (text));

    // Plain text is ASCII: characters are bytes, and JUCE reads it where it lies.
    const auto* dot = static_cast<const char*> (std::memchr (text.data(), '.', text.size()));

    if (dot == nullptr || dot == text.data())
        return {};

    const auto digits = (size_t) (dot - text.data());
    // StringRef takes no length, so the plain text has to end with a null character.
    return decodeCounted (juce::StringRef (text.data()), juce::String (text.data(), digits), (int) (text.size() - digits - 1));
}

juce::MemoryBlock DiscSideState::decodeCounted (juce::StringRef text, const juce::String& count, int charactersAfterDot)
{
    // JUCE sizes the block from this number before it reads a character: a negative or huge
    // count would ask for any amount of memory.
    if (! count.containsOnly ("0123456789") || count.length() > 12)
        return {};

    // Widened before the multiplication, so that a long text cannot overflow an int. The division
    // rounds down to whole bytes: 4 characters hold 3 bytes, 5 still 3, and 6 hold 4.
    const auto bytesHeld = (juce::int64) charactersAfterDot * bitsPerCharacter / 8;

    // At most twelve digits fit the 64-bit number with room to spare, so the comparison sees the
    // count as written.
    if (count.getLargeIntValue() > bytesHeld)
        return {};

    juce::MemoryBlock block;

    if (! block.fromBase64Encoding (text))
        return {};

    return block;
}

void DiscSideState::dropLongUnplayedTails()
{
    for (auto& block : statistics)
        dropLongUnplayedTail (block, statisticsForm);

    for (auto& block : levels)
        dropLongUnplayedTail (block, levelsForm);
}

size_t DiscSideState::encodedSize (const juce::MemoryBlock& block) noexcept
{
    const auto bytes = block.getSize();
    // Digits of the count, the dot, then the bits rounded up to whole characters: 10 bytes give 2
    // + 1 + 14 = 17.
    return (size_t) juce::String (bytes).length() + 1 + (bytes * 8 + bitsPerCharacter - 1) / bitsPerCharacter;
}

int DiscSideState::fitInto (size_t budgetBytes)
{
    // Summed afresh for every check, because each block left out changes it. An empty block still
    // counts two characters, "0.", so a very small budget may never be met, and the loops below
    // end when nothing is left to drop.
    const auto total = [this]
    {
        size_t sum = 0;

        for (const auto* blocks : { &statistics, &levels })
            for (const auto& block : *blocks)
                sum += encodedSize (block);

        for (const auto& held : heldStatistics)
            sum += held != nullptr ? held->size() : 0;

        return sum;
    };

    int leftOut = 0;

    // Statistics still in their saved text go first: they are the statistics of a side no
    // one has played since its restore.
    while (total() > budgetBytes)
    {
        // Null entries count as size 0, so a null result means that no held text worth dropping
        // remains.
        const auto largest = std::max_element (heldStatistics.begin(), heldStatistics.end(), [] (const auto& a, const auto& b)
                                               { return (a != nullptr ? a->size() : 0) < (b != nullptr ? b->size() : 0); });

        if (largest == heldStatistics.end() || *largest == nullptr)
            break;

        largest->reset();
        ++leftOut;
    }

    // Every statistics block goes before the first level block does.
    for (auto* blocks : { &statistics, &levels })
    {
        while (total() > budgetBytes)
        {
            const auto largest = std::max_element (blocks->begin(), blocks->end(), [] (const auto& a, const auto& b)
                                                   { return a.getSize() < b.getSize(); });

            if (largest == blocks->end() || largest->isEmpty())
                break;

            // The block is emptied, not erased: its position in the vector is the side's index.
            largest->reset();
            ++leftOut;
        }
    }

    return leftOut;
}

void DiscSideState::write (juce::XmlElement& element, const ParamController& params) const
{
    if (sidesOff)
    {
        // A count of 0 is what makes read look for the two blocks on the element itself.
        element.setAttribute (sideCountId, 0);
        element.setAttribute (statisticsId, statisticsText (*this, 0));
        element.setAttribute (levelsId, encodeBlock (blockOrEmpty (levels, 0)));
        return;
    }

    auto sides = std::make_unique<juce::XmlElement> (discSidesTag);

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        auto* child = sides->createNewChildElement (sideEntryTag);

        for (const auto index : perSideParameterIndices)
        {
            // Parameters are saved as their display text under their ID, and read turns that text
            // back into a normalised value.
            const auto& parameter = params.getParameter (index);
            child->setAttribute (parameter.getID(), parameter.getTextForNormalised (entry.getValue (index)));
        }

        // setAttribute replaces an existing value, so the attributes set after this loop win over
        // a property of the same name.
        for (const auto& [key, text] : entry.getProperties())
            child->setAttribute (key, text);

        child->setAttribute (statisticsId, statisticsText (*this, i));
        child->setAttribute (levelsId, encodeBlock (blockOrEmpty (levels, i)));
        child->setAttribute (entryIndexId, (int) i);
    }

    element.addChildElement (sides.release());
    element.setAttribute (sideCountId, (int) entries.size());
}

void DiscSideState::install (juce::XmlElement& scratch, juce::XmlElement& stateElement)
{
    // read takes the first child of this name, so the old one has to go before the new one is
    // appended.
    if (auto* old = stateElement.getChildByName (discSidesTag))
        stateElement.removeChildElement (old, true);

    for (int i = 0; i < scratch.getNumAttributes(); ++i)
        stateElement.setAttribute (scratch.getAttributeName (i), scratch.getAttributeValue (i));

    if (auto* sides = scratch.getChildByName (discSidesTag))
    {
        // Detached without being deleted, because the state element takes ownership of the child
        // next. The scratch element no longer has its sides afterwards.
        scratch.removeChildElement (sides, false);
        stateElement.addChildElement (sides);
    }
}

juce::StringArray DiscSideState::elementNames()
{
    return { discSidesTag, sideEntryTag };
}

DiscSideState DiscSideState::read (const juce::XmlElement& element, const ParamController& params, StateChunk::HeldBack* held)
{
    DiscSideState state;
    // A count of 20 reads as 8, and -3 reads as 0, which means sides off.
    const auto count = juce::jlimit (0, maxSides, element.getIntAttribute (sideCountId, 0));
    const auto* sides = element.getChildByName (discSidesTag);

    // A positive count without the child element also falls back to the single side.
    if (count == 0 || sides == nullptr)
    {
        state.sidesOff = true;
        // Sized first, since readStatistics writes the held text through a reference to this
        // element.
        state.heldStatistics.resize (1);
        state.statistics.push_back (readStatistics (element.getStringAttribute (statisticsId), held, state.heldStatistics[0]));
        state.levels.push_back (decodeBlock (element.getStringAttribute (levelsId)));
        return state;
    }

    // A side that no entry fills is a new one, whatever this instance held before.
    state.entries.assign ((size_t) count, SideEntry::withDefaults (params));
    // The vectors run parallel to entries, and their full size here makes every index below count
    // valid in all of them.
    state.statistics.resize ((size_t) count);
    state.heldStatistics.resize ((size_t) count);
    state.levels.resize ((size_t) count);

    for (const auto* child : sides->getChildWithTagNameIterator (sideEntryTag))
    {
        // An entry without an index fills side 0. When two entries name the same side, the later
        // one overwrites the earlier.
        const auto i = child->getIntAttribute (entryIndexId, 0);

        if (! juce::isPositiveAndBelow (i, count))
            continue;

        auto& entry = state.entries[(size_t) i];

        for (const auto index : perSideParameterIndices)
        {
            const auto& parameter = params.getParameter (index);
            float normalised = parameter.valueToNormalised (parameter.getDefaultValue());

            // The default is set again after a failure, so whatever the call left in normalised
            // does not count.
            if (! params.getNormalisedForText (index, child->getStringAttribute (parameter.getID()), normalised))
                normalised = parameter.valueToNormalised (parameter.getDefaultValue());

            entry.setValue (index, normalised);
        }

        for (const auto* key : { &SideEntry::keys().begin, &SideEntry::keys().end })
            entry.setProperty (*key, child->getStringAttribute (*key));

        int markersRead = 0;
        entry.markers = TimeText::parseMarkers (child->getStringAttribute (SideEntry::keys().markers), markersRead);
        state.mostMarkersRead = std::max (state.mostMarkersRead, markersRead);

        state.statistics[(size_t) i] = readStatistics (child->getStringAttribute (statisticsId), held, state.heldStatistics[(size_t) i]);
        state.levels[(size_t) i] = decodeBlock (child->getStringAttribute (levelsId));
    }

    const auto selected = element.getIntAttribute (sideSelectedId, 0);
    // write does not save the selection, so a state passed through write and read alone comes back
    // with side 0 selected.
    state.selected = juce::isPositiveAndBelow (selected, count) ? selected : 0;
    return state;
}
