#pragma once
#include "platform/ui/FormBase.h"

#include <QHash>

class QLabel;

namespace qv {

// The treasury on one screen, computed when the window shows: the open
// receivables and payables overdue, due today and to fall due, the
// overdue ones in 30-day bands, and the money available.
class TFrmResumoGerenciais : public FormBase {
    Q_OBJECT
public:
    explicit TFrmResumoGerenciais(QWidget* parent = nullptr);
    ~TFrmResumoGerenciais() override;

    // A value label by its name ("lbtotalrec", "lb30pag", "lbcaixa").
    QLabel* label(const QString& name) const { return labels_.value(name); }

public slots:
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* make(const QString& name);
    QHash<QString, QLabel*> labels_;
    bool shown_ = false;
};

} // namespace qv
