#pragma once
// The records of the UIConstraints engine that other framework records embed or point at: a
// panel's copy of the PPD's constraints with its selections (held in the core context), and the
// related-control lists that the PPD key tables point at.
//
// The engine that fills, evaluates and frees these records is separate; the core context only
// holds the list, and nothing in this header changes it.

#include <cups/ppd.h>

#include <cstdint>
#include <memory>

namespace vezel4::panelkit {

// One selection made for a panel: a node of the list's doubly linked chain. The chain owns each
// node through the previous node's `next`; `self` and `previous` only point.
struct UIConstraintsListLocalCtrl {
  UIConstraintsListLocalCtrl* self = nullptr;
  UIConstraintsListLocalCtrl* previous = nullptr;
  std::unique_ptr<UIConstraintsListLocalCtrl> next;
  std::unique_ptr<ppd_const_t[]> localConstraints;  // the records picked for the panel
};

// A panel's copy of every constraint record of the PPD (in PPD order) and its selections.
struct UIConstraintsList {
  std::int32_t iNumOfUIConstraints = 0;
  std::unique_ptr<ppd_const_t[]> ppdConstT;
  std::int32_t iNumOfLocalAlloc = 0;
  std::unique_ptr<UIConstraintsListLocalCtrl> pTopOfLocalCtrl;
};

// The labels that follow a control into the disabled state: the first `count` control IDs of
// `IDs` (static data, followed by -1).
struct RelatedControls {
  std::int32_t count = 0;
  const std::int32_t* IDs = nullptr;
};

}  // namespace vezel4::panelkit
