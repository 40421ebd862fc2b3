#pragma once
#include <QString>

class QBoxLayout;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QWidget;

namespace qv {

class Report;

// The output choice of the treasury's report windows: "&Tela" (selected)
// or "&Imprimir" in `RadioGroup1`, the button that runs the report (`bt1`)
// and the one that leaves (`bt2`). The screen shows the preview; the
// printer prints at once.
struct ReportChoiceLayout {
    QGroupBox* RadioGroup1 = nullptr;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

    static ReportChoiceLayout make(QWidget* parent, const QString& run, const QString& leave);
    // `bt1` and `bt2` at the right of `layout`.
    void addButtons(QBoxLayout* layout) const;
    // The report on screen or on paper, as chosen.
    void present(Report& report, QWidget* parent) const;
};

} // namespace qv
