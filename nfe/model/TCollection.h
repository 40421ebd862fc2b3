#pragma once

#include <memory>
#include <vector>

namespace qv::nfe {

// Owning list of the document model: Add creates an item (with its own
// groups and lists), appends it and returns it; items keep their address
// while the list lives and are freed with it.
template <class T> class TCollection {
public:
    TCollection() = default;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    T& Add() {
        m_items.push_back(std::make_unique<T>());
        return *m_items.back();
    }
    T& GetItem(int index) { return *m_items.at(std::size_t(index)); }
    const T& GetItem(int index) const { return *m_items.at(std::size_t(index)); }
    T& operator[](int index) { return GetItem(index); }
    const T& operator[](int index) const { return GetItem(index); }
    int Count() const { return int(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    void Clear() { m_items.clear(); }
    // Room for `count` items without regrowing the list while filling it.
    void Reserve(int count) { m_items.reserve(std::size_t(count)); }

private:
    std::vector<std::unique_ptr<T>> m_items;
};

} // namespace qv::nfe
