#pragma once
// The control of a panel-table or control-table row, as the class the row's kind needs.

namespace vezel4::panelkit::detail {

// The row's control as a `Control` (borrowed), or null for a null row, a row without a control,
// or a control of another class. `Row` is any row with a `control` member (PanelTableRow,
// PDEControlData).
template <class Control, class Row>
[[nodiscard]] Control* controlAs(const Row* row) noexcept {
  return row != nullptr ? dynamic_cast<Control*>(row->control) : nullptr;
}

}  // namespace vezel4::panelkit::detail
