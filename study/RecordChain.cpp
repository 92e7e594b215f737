/*
 * Keeps directory records in a vector in the order added. They are found by offset through an
 * open-addressed table with linear probing, whose slots hold a vector position + 1, and by
 * sequence index through an index-to-offset vector. Add fills both and grows the table before it
 * would pass half full. Find, AtIndex, Walk and First read them, and HasBrokenLinks follows every
 * lower-level chain looking for dangling offsets, shared records and cycles.
 */
#include "study/RecordChain.h"

namespace {

std::size_t Slot(std::uint32_t offset, std::size_t mask)
{
    // A multiplicative hash with the high half mixed in; the mask keeps it inside the power-of-two
    // table, e.g. mask 1023 keeps the low 10 bits.
    return std::size_t((offset * 0x9E3779B1u) ^ (offset >> 16)) & mask;
}

} // namespace

std::size_t RecordChain::FreeSlot(const std::vector<std::uint32_t>& slots, std::uint32_t offset)
{
    // Here 0 equals slots.size(), the same "no room" answer a full table gives.
    if (slots.empty())
        return 0;
    // Every slot is probed at most once, so a full table ends the search
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = Slot(offset, mask);
    for (std::size_t probes = 0; probes < slots.size(); ++probes, slot = (slot + 1) & mask)
        if (slots[slot] == 0)
            return slot;
    return slots.size();
}

void RecordChain::Grow()
{
    // Starts at 1024 slots and doubles, so the size stays a power of two and size - 1 works as a
    // mask.
    std::vector<std::uint32_t> slots(m_slots.empty() ? 1024 : m_slots.size() * 2, 0);
    for (std::size_t i = 0; i < m_links.size(); ++i) {
        // Every record is placed again, because probe paths depend on the table size.
        const std::size_t slot = FreeSlot(slots, m_links[i].nOffset);
        if (slot < slots.size())
            slots[slot] = std::uint32_t(i + 1);
    }
    m_slots.swap(slots);
}

void RecordChain::Add(const DirectoryLink& link)
{
    // The index map is written even for a record whose offset is already taken. Its index then
    // points at the first record's offset, and AtIndex refuses it because the indices differ.
    if (m_byIndex.size() <= link.nIndex)
        m_byIndex.resize(link.nIndex + 1, 0);
    m_byIndex[link.nIndex] = link.nOffset;
    if (Find(link.nOffset))
        return;
    // Grows when the new count would pass half the slots. From empty, 2 > 0 grows the table to
    // 1024; 512 records fit, and the 513th (1026 > 1024) doubles it.
    if ((m_links.size() + 1) * 2 > m_slots.size())
        Grow();
    const std::size_t slot = FreeSlot(m_slots, link.nOffset);
    if (slot >= m_slots.size())
        return; // no room: the table did not grow
    m_links.push_back(link);
    // Stored as position + 1, so 0 keeps meaning a free slot.
    m_slots[slot] = std::uint32_t(m_links.size());
}

void RecordChain::Clear()
{
    m_links.clear();
    m_slots.clear();
    m_byIndex.clear();
}

const DirectoryLink* RecordChain::Find(std::uint32_t offset) const
{
    if (m_slots.empty())
        return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = Slot(offset, mask);
    // A full table has no free slot to end the search: each slot is probed once at most
    for (std::size_t probes = 0; probes < m_slots.size() && m_slots[slot] != 0; ++probes, slot = (slot + 1) & mask) {
        const DirectoryLink& link = m_links[m_slots[slot] - 1];
        if (link.nOffset == offset)
            return &link;
    }
    return nullptr;
}

const DirectoryLink* RecordChain::AtIndex(std::uint32_t index) const
{
    if (index >= m_byIndex.size())
        return nullptr;
    // The found record's index is checked against the one asked for, so an index whose record was
    // refused as a duplicate offset gives null.
    const DirectoryLink* link = Find(m_byIndex[index]);
    return link && link->nIndex == index ? link : nullptr;
}

bool RecordChain::HasBrokenLinks() const
{
    // Each record's position in m_links, marked when a chain reaches it
    std::vector<bool> reached(m_links.size(), false);
    // Steps are counted over all chains together: sound chains take at most one step per record in
    // all.
    std::size_t steps = 0;
    for (const DirectoryLink& parent : m_links) {
        if (parent.nType != RecordType::Patient && parent.nType != RecordType::Study && parent.nType != RecordType::Series)
            continue;
        for (std::uint32_t offset = parent.nLowerOffset; offset != 0;) {
            // Sound chains reach each record once: more steps than records went round a cycle
            if (++steps > m_links.size())
                return true;
            const DirectoryLink* link = Find(offset);
            if (!link)
                return true;
            // Find returns pointers into m_links, so the pointer difference is the record's
            // position there.
            const std::size_t position = std::size_t(link - m_links.data());
            if (reached[position])
                return true;
            reached[position] = true;
            offset = link->nNextOffset;
        }
    }
    return false;
}

const DirectoryLink* RecordChain::First(std::uint32_t offset, RecordType type) const
{
    const DirectoryLink* first = nullptr;
    // The visitor returns false at once, so the walk stops at the first record of the type.
    Walk(offset, type, [&](const DirectoryLink& link) {
        first = &link;
        return false;
    });
    return first;
}
