#pragma once
#include "platform/core/Dialogs.h"
#include "platform/ui/FormBehaviour.h"

#include <QDialog>
#include <functional>

namespace qv {

// Base of the program's windows: a dialog opened modally by its opener and
// released when it closes, with the shared keyboard and focus habits
// (FormBehaviour). Esc does nothing unless the window says so: through
// closeOnEscape, or its own key handler.
//
// While a window exists it is reachable by its class name, its global
// instance reference: globalInstance() gives the first live window of that
// class that has not given up its reference. (Lookups do not use it to find
// whom to answer: the opener hands them its pick target.)
class FormBase : public QDialog {
    Q_OBJECT
public:
    explicit FormBase(QWidget* parent = nullptr);
    ~FormBase() override;

    FormBehaviour& behaviour() { return behaviour_; }

    // The class name without namespace ("TFrmCadClientes").
    QString className() const;

    // A second window of a class opened as a lookup keeps its own state and
    // leaves the global reference to the first one.
    void releaseGlobalReference() { global_ = false; }
    bool holdsGlobalReference() const { return global_; }

    static FormBase* globalInstance(const QString& className);
    template <class T> static T* globalInstance() {
        for (FormBase* f : liveForms())
            if (f->global_)
                if (T* t = qobject_cast<T*>(f))
                    return t;
        return nullptr;
    }

    // Shows the window modally and returns its result.
    int showModal() { return exec(); }

protected:
    // Exit handler of `control` (the VCL OnExit of the control).
    void onExit(QWidget* control, std::function<void()> handler) {
        behaviour_.setExitHandler(control, std::move(handler));
    }
    // Enter handler of `control` (the VCL OnEnter of the control).
    void onEnter(QWidget* control, std::function<void()> handler) {
        behaviour_.setEnterHandler(control, std::move(handler));
    }
    // Shows the refusal of what `field` holds (an error message naming it)
    // and puts the clerk back on that field, as a refused exit does; what
    // was typed stays.
    void refuse(QWidget* field, const QString& message);
    // The same with the window's own icon for that message ("Cliente não
    // Localizado" informs, a due date before the issue warns).
    void refuse(QWidget* field, const QString& message, DialogIcon icon);
    // A refusal whose own message names several fields ("Preencha o Banco,
    // Agência, Conta Corrente e Nº Cheque!"): the message as it stands, and
    // the clerk put on the first of `fields` that is blank (on the first
    // one when none is).
    void refuseFirstBlank(const QList<QWidget*>& fields, const QString& message,
                          DialogIcon icon = DialogIcon::Error);
    // The same in the window's own message box (a plain message captioned
    // with the program's name).
    void refuseFirstBlank(const QList<QWidget*>& fields, const QString& message,
                          const QString& caption, DialogIcon icon);
    // Esc closes the window, whatever control holds the focus, as leaving
    // it through its frame would.
    void closeOnEscape() { escapeCloses_ = true; }
    // A save started where the focus does not move (a toolbar button takes
    // no focus, a key) first leaves the field the clerk is in, as moving to
    // another control would: its exit handler runs, so what the save writes
    // does not depend on which field was left last. False when that handler
    // refused what the field holds: the clerk is back on it and the save
    // stops.
    bool leaveFocusedField();
    // The window's own key handler, run before its controls see the key;
    // true consumes the key. Enter not consumed here moves to the next control.
    virtual bool formKeyPress(QKeyEvent* event);
    void selectNext() { behaviour_.selectNext(); }

    void keyPressEvent(QKeyEvent* event) override;

private:
    static QList<FormBase*>& liveForms();
    FormBehaviour behaviour_;
    bool global_ = true;
    bool escapeCloses_ = false;
};

} // namespace qv
