#pragma once
// The timing harness of the constraints benchmark: a print dialog on a PPD as the host sets it
// up, panels made from their PPD key tables and control-table sources on real toolkit controls,
// and the three figures it times: a panel's creation-time constraint work, one refresh of its
// controls, and libcups ppdConflicts on the same marks.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cupsapi/ppd.h"
#include "host/host.h"
#include "panelkit/control_table.h"
#include "panelkit/session_records.h"
#include "panelkit/ui_constraints.h"
#include "toolkit/toolkit.h"

namespace vezel4::bench {

using Choices = std::vector<std::pair<std::string, std::string>>;  // option → choice keyword

// A panel's constraint tables: its PPD key table (ending with the empty-key row) and the number
// of rows before that row, and its control-table sources. The sources' controls are not used:
// the harness makes a real control of each source's kind.
struct PanelTables {
  std::string name;
  const panelkit::PPDKeyTableRow* keyTable = nullptr;
  std::int32_t keyRows = 0;
  std::vector<panelkit::PDEControlDataSource> sources;
};

// A print dialog on the PPD at `path`: its defaults marked, then `choices` marked and stored in
// the model dictionary of queue "Queue1" (as the panels store what they show), every other
// option that a panel shows stored with its marked choice. The page format is A4.
class BenchDialog {
 public:
  BenchDialog(const std::string& path, const Choices& choices,
              const std::vector<std::string>& storedOptions);
  BenchDialog(const BenchDialog&) = delete;
  BenchDialog& operator=(const BenchDialog&) = delete;
  ~BenchDialog();

  [[nodiscard]] ppd_file_t* ppd() const { return ppd_.get(); }
  [[nodiscard]] host::PDEPluginCallback* callback() const { return callback_.get(); }
  [[nodiscard]] panelkit::OVSession* session() { return &session_; }

 private:
  cupsapi::PpdFile ppd_;
  std::shared_ptr<host::PMPrintSession> printSession_;
  std::shared_ptr<host::PMPrintSettings> settings_;
  std::shared_ptr<host::PMPageFormat> pageFormat_;
  std::shared_ptr<host::PrintDialogCallback> callback_;
  panelkit::PDECoreContext context_;
  panelkit::OVSession session_;
};

// A panel on a dialog, made as a panel is made: controls of the sources' kinds, pop-ups filled
// from the PPD and showing the stored values, the control table, the PPD's constraints copied
// and the panel's selected.
class BenchPanel {
 public:
  BenchPanel(BenchDialog& dialog, const PanelTables& tables);
  BenchPanel(const BenchPanel&) = delete;
  BenchPanel& operator=(const BenchPanel&) = delete;
  ~BenchPanel();

  [[nodiscard]] std::int32_t selected() const { return count_; }
  // One refresh of the controls: everything enabled, then the constraint pass.
  void refresh();
  // How many controls and pop-up items are disabled now.
  [[nodiscard]] std::pair<long, long> disabled() const;

 private:
  BenchDialog& dialog_;
  const PanelTables& tables_;
  std::vector<std::shared_ptr<toolkit::NSControl>> controls_;
  panelkit::CTblRef table_;
  panelkit::UIConstraintsList list_;
  ppd_const_t* constraints_ = nullptr;
  std::int32_t count_ = 0;
};

// A figure: the median time of one call over several batches, and how many calls were timed.
struct Timing {
  double microseconds = 0;
  long calls = 0;
};

// Runs `call` in batches of at least 50 ms, 7 batches; `call` returns the time of the work it
// is timed for (so it can leave out its own set-up and clean-up). The median per call.
[[nodiscard]] Timing timeCalls(const std::function<std::chrono::nanoseconds()>& call);

// The creation-time work of a panel: copying the PPD's constraints and selecting the panel's.
[[nodiscard]] Timing timeCreation(ppd_file_t& ppd, const PanelTables& tables);
// One refresh of a panel's controls (mEnableALL and the update pass).
[[nodiscard]] Timing timeUpdate(BenchPanel& panel);
// libcups ppdConflicts on the PPD's current marks.
[[nodiscard]] Timing timeConflicts(ppd_file_t& ppd);

}  // namespace vezel4::bench
