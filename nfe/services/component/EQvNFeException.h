#pragma once

#include "nfe/model/EQvDFeException.h"

namespace qv::nfe {

// Failures of the NF-e objects themselves: the notes, their collection and
// the NF-e services. A catch of EQvDFeException takes them too.
class EQvNFeException : public EQvDFeException {
public:
    using EQvDFeException::EQvDFeException;
    ~EQvNFeException() override;
};

} // namespace qv::nfe
