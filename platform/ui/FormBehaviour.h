#pragma once
#include <QColor>
#include <QHash>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

namespace qv {

// The keyboard and focus habits every window of the program shares, attached
// to one top-level window:
// - the window sees key presses before its controls (a key-preview handler);
// - Enter moves the focus to the next control and is consumed (on a button it
//   presses the button);
// - an edit or list holding the focus turns light yellow and gets its own
//   colour back when left;
// - exit handlers run when the focus leaves a control for another control of
//   the same window. A message box taking the focus is no exit, and while one
//   exit handler runs no other starts, so a handler that puts the focus back
//   on its control does not loop;
// - enter handlers run when a control of the window receives the focus from
//   another control of it, after the exit handler of the control left, and
//   only if that handler left the focus where it was going; an exit handler
//   that throws refuses what its control holds: its message is shown and the
//   focus goes back to that control, its text selected (refocus); an edit entered
//   with all its text selected still has all of it selected after the exit
//   handler, whatever text that handler wrote into it.
class FormBehaviour : public QObject {
    Q_OBJECT
public:
    using KeyHandler = std::function<bool(QKeyEvent*)>;

    explicit FormBehaviour(QWidget* form);
    ~FormBehaviour() override;

    QWidget* form() const { return form_; }

    // Called with every key press aimed at the window or one of its controls,
    // before the control; returning true consumes the key.
    void setKeyPreview(KeyHandler handler) { keyPreview_ = std::move(handler); }
    void setExitHandler(QWidget* control, std::function<void()> handler);
    void setEnterHandler(QWidget* control, std::function<void()> handler);
    bool inExitHandler() const { return inExit_; }

    // Moves the focus to the control after `from` (the focused one when null)
    // in the window's tab order.
    void selectNext(QWidget* from = nullptr);

    // Puts the focus back on a control whose content was refused, its text
    // selected so the next typing replaces it. Every refusal of a field,
    // on leaving it or on saving, goes back to the field this way.
    void refocus(QWidget* control);
    // Runs the exit handler of `control` as the focus leaving it would,
    // for a save started where the focus does not move (a button that
    // takes no focus, a key): false when the handler refused what the
    // control holds (it threw, or put the clerk back through refocus).
    // Nothing runs while another exit handler runs.
    bool leave(QWidget* control);

    // Light yellow: red 255, green 255, blue 128.
    static QColor focusColour() { return QColor(255, 255, 128); }
    // Whether `w` is a control that shows the focus colour.
    static bool takesFocusColour(const QWidget* w);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onFocusChanged(QWidget* old, QWidget* now);
    bool belongsToForm(const QWidget* w) const;
    void highlight(QWidget* w);
    void restore(QWidget* w);
    bool selectsOnEntry(const QWidget* now) const;

    QPointer<QWidget> form_;
    KeyHandler keyPreview_;
    struct ExitEntry {
        QPointer<QWidget> control;
        std::function<void()> handler;
    };
    QList<ExitEntry> exits_;
    QList<ExitEntry> enters_;
    // Counts the focus moves inside the window, so that a move made by an
    // exit handler is told from the one that started it.
    quint64 moves_ = 0;
    // How the window's controls got the focus: the last control that
    // received it and why, and the control that held it before, so that the
    // window's focus coming back to a control is told from an entry.
    QPointer<QWidget> focusedIn_;
    Qt::FocusReason focusReason_ = Qt::OtherFocusReason;
    QPointer<QWidget> lastFocused_;
    struct SavedPalette {
        QPalette palette;
        bool ownPalette = false;
    };
    QHash<QWidget*, SavedPalette> saved_;
    bool inExit_ = false;
    // Counts the refusals sent back to their field (refocus), so that an
    // exit handler that refused is told from one that let its field go.
    quint64 refusals_ = 0;
};

} // namespace qv
