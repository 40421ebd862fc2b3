#pragma once

class QBoxLayout;
class QPushButton;
class QWidget;

namespace qv {

// The two buttons of the treasury's management report windows: "&Ok" runs
// the report (`bt1`), "Sai&r" leaves (`bt2`).
struct OkExitLayout {
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

    static OkExitLayout make(QWidget* parent);
    // Both at the right of `layout`.
    void addTo(QBoxLayout* layout) const;
};

} // namespace qv
