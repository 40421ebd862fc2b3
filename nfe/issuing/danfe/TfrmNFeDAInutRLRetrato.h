#pragma once

#include "nfe/issuing/danfe/TfrmNFeDAInutRL.h"

namespace qv::nfe {

// The portrait voiding sheet: its bands and what fills them.
class TfrmNFeDAInutRLRetrato : public TfrmNFeDAInutRL {
public:
    using TfrmNFeDAInutRL::TfrmNFeDAInutRL;
    ~TfrmNFeDAInutRLRetrato() override;

protected:
    void RLInutBeforePrint() override;
};

} // namespace qv::nfe
