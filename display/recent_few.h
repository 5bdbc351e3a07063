// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>

namespace kx::display {

// The last few values worked out, kept by what they were worked out from. A meter going in and
// out of a mode switches between a few of them; each is worked out once, not at every switch.
template <typename Key, typename Value, std::size_t Kept>
class RecentFew {
public:
    // The value for KEY, worked out by MAKE only if it is not kept.
    template <typename Make>
    const Value &get(const Key &key, Make make)
    {
        const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &e) { return e.key == key; });
        if (found != m_entries.end()) {
            // The most recent first, so the one dropped is the one longest unused.
            std::rotate(m_entries.begin(), found, found + 1);
            return m_entries.front().value;
        }
        m_entries.push_front({key, make()});
        if (m_entries.size() > Kept)
            m_entries.pop_back();
        return m_entries.front().value;
    }

private:
    struct Entry {
        Key key;
        Value value;
    };
    std::deque<Entry> m_entries;
};

} // namespace kx::display
