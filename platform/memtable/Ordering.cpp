/*
 * Turns an ordering text into sort keys and reorders a list of row numbers by them; the cells
 * themselves stay where they are. parseOrdering resolves each name through the caller's lookup,
 * and sortRows then makes one pass per key, from the last key to the first. A pass sets the nulls
 * aside, maps each value to an unsigned integer that compares the way the value does, and sorts
 * rows by those integers. Every step has to be stable, because a pass relies on the order the
 * previous one left among equal values.
 */
#include "platform/memtable/Ordering.h"
#include "platform/format/Text.h"

#include "platform/memtable/TableError.h"

#include <algorithm>
#include <bit>
#include <numeric>

namespace lumeto::memtable::detail {

namespace {

using ::lumeto::text::trim;

// Stable LSD radix sort of rows by unsigned keys, 16 bits a pass; passes in
// which every key has the same digit are skipped.
template <class K> void radixSort(std::vector<K>& keys, std::vector<std::uint32_t>& rows) {
    const std::size_t n = keys.size();
    // Short lists sort an index by comparison, since clearing and summing 65536 counters per pass
    // would cost more. Only rows is rearranged here, keys is not. An empty list also ends here, so
    // keys[0] below exists.
    if (n < 512) {
        std::vector<std::uint32_t> idx(n);
        std::iota(idx.begin(), idx.end(), 0u);
        std::stable_sort(idx.begin(), idx.end(),
                         [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
        std::vector<std::uint32_t> sorted(n);
        for (std::size_t i = 0; i < n; ++i)
            sorted[i] = rows[idx[i]];
        rows.swap(sorted);
        return;
    }
    std::vector<K> keys2(n);
    std::vector<std::uint32_t> rows2(n);
    std::vector<std::size_t> counts(65536);
    for (unsigned shift = 0; shift < sizeof(K) * 8; shift += 16) {
        std::fill(counts.begin(), counts.end(), 0);
        for (const K k : keys)
            ++counts[(k >> shift) & 0xFFFF];
        if (counts[(keys[0] >> shift) & 0xFFFF] == n)
            continue;
        // Turns the counts into the first output slot of each digit: counts 2, 0, 3 become 0, 2,
        // 2.
        std::size_t sum = 0;
        for (std::size_t& c : counts) {
            const std::size_t here = c;
            c = sum;
            sum += here;
        }
        // Walking forward and advancing the slot after each use keeps rows with equal digits in
        // their incoming order, which the next digit's pass depends on.
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t at = counts[(keys[i] >> shift) & 0xFFFF]++;
            keys2[at] = keys[i];
            rows2[at] = rows[i];
        }
        keys.swap(keys2);
        rows.swap(rows2);
    }
}

std::uint64_t floatKey(double v) {
    if (v == 0)
        v = 0; // -0 sorts with 0
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    return bits >> 63 ? ~bits : bits | (1ull << 63);
}

// Sorts the non-null rows by one key and puts the nulls at their end.
void sortByKey(const Column& c, bool descending, std::vector<std::uint32_t>& rows) {
    std::vector<std::uint32_t> nulls, values;
    values.reserve(rows.size());
    for (const std::uint32_t r : rows)
        (c.nulls[r] ? nulls : values).push_back(r);

    auto run = [&](auto key) {
        using K = decltype(key(0u));
        std::vector<K> keys(values.size());
        // Descending inverts the key instead of reversing the result, so equal values keep their
        // order: 5 and 7 become 0xFFFFFFFA and 0xFFFFFFF8, and 7 sorts first.
        for (std::size_t i = 0; i < values.size(); ++i)
            keys[i] = descending ? static_cast<K>(~key(values[i])) : key(values[i]);
        radixSort(keys, values);
    };
    switch (c.def.type) {
    case FieldType::Integer:
    case FieldType::Date:
    case FieldType::Time:
        // Flipping the sign bit makes signed order match unsigned order: -1 becomes 0x7FFFFFFF and
        // 0 becomes 0x80000000.
        run([&c](std::uint32_t r) { return static_cast<std::uint32_t>(c.i32[r]) ^ 0x80000000u; });
        break;
    case FieldType::DateTime:
        run([&c](std::uint32_t r) { return static_cast<std::uint64_t>(c.i64[r]) ^ (1ull << 63); });
        break;
    case FieldType::Float:
        run([&c](std::uint32_t r) { return floatKey(c.f64[r]); });
        break;
    case FieldType::String:
    case FieldType::WideString: {
        // A text cell holds its dictionary code in i32, so the sort compares the rank of that code
        // and never touches the strings.
        const std::vector<std::uint32_t>& rank = c.dict.ranks();
        run([&](std::uint32_t r) { return rank[static_cast<std::uint32_t>(c.i32[r])]; });
        break;
    }
    }
    if (descending) {
        values.insert(values.end(), nulls.begin(), nulls.end());
        rows.swap(values);
    } else {
        nulls.insert(nulls.end(), values.begin(), values.end());
        rows.swap(nulls);
    }
}

} // namespace

std::vector<SortKey> parseOrdering(std::string_view names,
                                   const std::function<int(std::string_view)>& fieldIndex) {
    std::vector<SortKey> keys;
    if (trim(names).empty())
        return keys;
    std::size_t start = 0;
    for (;;) {
        // With no further ';' find returns npos, which min turns into the end of the text.
        const std::size_t end = std::min(names.find(';', start), names.size());
        std::string_view item = trim(names.substr(start, end - start));
        std::string_view options;
        if (const std::size_t colon = item.find(':'); colon != std::string_view::npos) {
            options = trim(item.substr(colon + 1));
            item = trim(item.substr(0, colon));
        }
        // An empty item is an error even at the end, so "Name;" throws just as "A;;B" does.
        if (item.empty())
            throw TableError("Invalid field list '" + std::string(names) + "'");
        SortKey key;
        // Letters apply in turn and the last one wins: "Name:DA" is ascending, and "Name:" with no
        // letter keeps the ascending default.
        for (const char o : options) {
            const char u = text::upperAscii(o);
            if (u == 'D')
                key.descending = true;
            else if (u == 'A')
                key.descending = false;
            else
                throw TableError("Invalid ordering option '" + std::string(options) + "' of '" +
                                 std::string(item) + "'");
        }
        key.field = fieldIndex(item);
        if (key.field < 0)
            throw FieldNotFound(std::string(item));
        keys.push_back(key);
        if (end >= names.size())
            break;
        start = end + 1;
    }
    return keys;
}

void sortRows(const std::vector<Column>& cols, const std::vector<SortKey>& keys,
              std::vector<std::uint32_t>& rows) {
    // Stable passes from the last key to the first give the combined order.
    for (auto it = keys.rbegin(); it != keys.rend(); ++it)
        sortByKey(cols[it->field], it->descending, rows);
}

} // namespace lumeto::memtable::detail
