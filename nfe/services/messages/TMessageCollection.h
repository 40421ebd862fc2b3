#pragma once

#include "nfe/model/TCollection.h"

namespace qv::nfe {

// Owning list of the message records: AppendItem creates an empty item,
// appends it and returns it; ItemAt gives the item at a 0-based index.
template <class T> class TMessageCollection : public TCollection<T> {
public:
    T& AppendItem() { return this->Add(); }
    T& ItemAt(int index) { return this->GetItem(index); }
    const T& ItemAt(int index) const { return this->GetItem(index); }
};

} // namespace qv::nfe
