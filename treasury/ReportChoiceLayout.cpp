/*
 * Builds the screen-or-printer choice with its run and leave buttons, and later sends a finished
 * report where the choice points. The window connects the two buttons and calls present from its
 * own run handler.
 */
#include "treasury/ReportChoiceLayout.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace qv {

using namespace controls;

ReportChoiceLayout ReportChoiceLayout::make(QWidget* parent, const QString& run,
                                            const QString& leave) {
    ReportChoiceLayout l;
    l.RadioGroup1 = named<QGroupBox>(parent, "RadioGroup1");
    // Qt makes radio buttons of one parent exclusive, so sharing the group box keeps exactly one
    // of these two selected.
    l.rb1 = named<QRadioButton>(l.RadioGroup1, "rb1");
    l.rb1->setText(QStringLiteral("&Tela"));
    l.rb1->setChecked(true);
    l.rb2 = named<QRadioButton>(l.RadioGroup1, "rb2");
    l.rb2->setText(QStringLiteral("&Imprimir"));
    auto* row = new QHBoxLayout(l.RadioGroup1);
    row->addWidget(l.rb1);
    row->addWidget(l.rb2);
    l.bt1 = named<QPushButton>(parent, "bt1");
    l.bt1->setText(run);
    l.bt1->setAutoDefault(false);
    l.bt2 = named<QPushButton>(parent, "bt2");
    l.bt2->setText(leave);
    l.bt2->setAutoDefault(false);
    return l;
}

void ReportChoiceLayout::addButtons(QBoxLayout* layout) const {
    layout->addStretch();
    layout->addWidget(bt1);
    layout->addWidget(bt2);
}

void ReportChoiceLayout::present(Report& report, QWidget* parent) const {
    // The choice is read at this moment, so it can change between two runs of one window.
    if (rb2->isChecked())
        reports::print(ReportDocument(report), parent);
    else
        reports::preview(ReportDocument(report), parent);
}

} // namespace qv
