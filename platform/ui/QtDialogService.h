#pragma once
#include "platform/core/Dialogs.h"

namespace qv {

// Shows dialogs with QMessageBox and QInputDialog.
class QtDialogService : public DialogService {
public:
    DialogResult show(const DialogRequest& request) override;
    std::optional<QString> input(const InputRequest& request) override;
};

} // namespace qv
