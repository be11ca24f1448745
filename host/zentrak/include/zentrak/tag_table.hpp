#pragma once
// A table indexed by tag, in pages: the object store's tables by tag, and any host library's own
// state by tag.
//
// Tags are never reused, so a session that keeps making and deleting objects (every split makes
// its shadow rows anew) would grow a flat vector by every tag it ever made. Here a page whose tags
// are all gone for good is given back and reads as default entries again (the store says which,
// `OM_add_tag_page_release_listener`); growing never moves the entries already there.
#include <cstddef>
#include <memory>
#include <new>
#include <vector>

namespace Orvik::OM {

template <class T>
class TagTable {
public:
    static constexpr unsigned kPageBits = 10;
    static constexpr std::size_t kPageSize = std::size_t{1} << kPageBits;
    static constexpr std::size_t PageOf(std::size_t at) { return at >> kPageBits; }

    TagTable() = default;
    explicit TagTable(std::size_t size) { resize(size); }
    ~TagTable() { clear(); }
    TagTable(const TagTable&) = delete;
    TagTable& operator=(const TagTable&) = delete;

    std::size_t size() const { return m_size; }

    // Read at every navigation step: two loads. A given-back page reads as default entries.
    const T& operator[](std::size_t at) const { return m_pages[PageOf(at)][at & kMask]; }
    // Writing to a given-back page makes it anew.
    T& operator[](std::size_t at) {
        T* page = m_pages[PageOf(at)];
        if (page == None()) [[unlikely]]
            page = Make(PageOf(at));
        return page[at & kMask];
    }

    // Grows only: the entries past the old size are default ones.
    void resize(std::size_t size) {
        if (size <= m_size) return;
        const std::size_t pages = PageOf(size - 1) + 1;
        if (m_pages.size() < pages) m_pages.resize(pages, None());
        m_size = size;
    }

    // Gives back one page, whose entries must all be default-like: nothing reads them again.
    void Release(std::size_t page) {
        Free(m_pages[page]);
        m_pages[page] = None();
    }
    bool Held(std::size_t page) const { return m_pages[page] != None(); }
    std::size_t Pages() const { return m_pages.size(); }
    // How many entries the pages made hold room for; for diagnostics.
    std::size_t EntriesHeld() const {
        std::size_t held = 0;
        for (const T* page : m_pages) held += page != None();
        return held * kPageSize;
    }

    // Empties the table, the entries from the last to the first, so that an entry's destructor
    // still sees the ones below it.
    void clear() {
        for (std::size_t page = m_pages.size(); page-- > 0;) {
            T* entries = m_pages[page];
            if (entries == None()) continue;
            for (std::size_t at = kPageSize; at-- > 0;) entries[at] = T{};
            Free(entries);
            m_pages[page] = None();
        }
        m_pages.clear();
        m_size = 0;
    }

private:
    static constexpr std::size_t kMask = kPageSize - 1;
    static constexpr std::align_val_t kAlign{64};
    // Every page not made, or given back, is this one: reads need no test, writes make a page.
    static T* None() { return const_cast<T*>(kNone); }
    static inline const T kNone[kPageSize]{};

    // Pages start on a cache line, so that no entry of a power-of-two size straddles two lines.
    T* Make(std::size_t page) {
        struct Raw {
            void operator()(void* memory) const { ::operator delete(memory, kAlign); }
        };
        std::unique_ptr<void, Raw> memory(::operator new(kPageSize * sizeof(T), kAlign));
        T* entries = static_cast<T*>(memory.get());
        std::uninitialized_value_construct_n(entries, kPageSize);
        memory.release();
        m_pages[page] = entries;
        return entries;
    }
    static void Free(T* entries) {
        if (entries == None()) return;
        std::destroy_n(entries, kPageSize);
        ::operator delete(entries, kAlign);
    }

    std::vector<T*> m_pages;
    std::size_t m_size = 0;
};

// Called with each page of tags (`TagTable::PageOf`) the object store gives back: every tag of it
// is gone for good, so a host library that keeps its own state by tag may give its page back too.
// For the life of the process (libraries add theirs from their statics); once each.
void OM_add_tag_page_release_listener(void (*listener)(std::size_t page));

}  // namespace Orvik::OM
