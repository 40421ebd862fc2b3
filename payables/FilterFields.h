#pragma once
#include "payables/PayablesConsult.h"
#include "platform/ui/MaskedDateEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace qv {

// The option and the filters of a payables window that carries the common
// filter fields (the consult page and the printouts window); the window
// adds the fields only it has.
template <class Window> PayablesFilters readFilterFields(const Window& w) {
    PayablesFilters f;
    f.mode = w.rb1->isChecked()   ? PayablesMode::Overdue
             : w.rb2->isChecked() ? PayablesMode::ToFallDue
             : w.rb5->isChecked() ? PayablesMode::Open
                                  : PayablesMode::General;
    f.issueStart = w.MeDataInicial->text();
    f.issueEnd = w.MeDataFinal->text();
    f.dueStart = w.medtinicial->text();
    f.dueEnd = w.medtfinal->text();
    f.payStart = w.meinicial->text();
    f.payEnd = w.mefinal->text();
    f.supplier = w.edfornecedorI->text();
    f.supplierLabel = w.lbfornecedorI->text();
    f.kind = w.cbtipoI->currentText();
    return f;
}

} // namespace qv
