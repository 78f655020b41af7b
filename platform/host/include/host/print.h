#pragma once
// The printing services of the print dialog: printers, papers, page formats, print settings and
// the print session, and the PM… calls the panels make on them.
//
// The dialog (the host program) makes and owns these objects and hands them to the panels through
// the plug-in callback (host/plugin.h); the PM… calls take and give borrowed pointers and report
// with a status: noErr, paramErr for a missing argument, or one of the kPM… statuses below.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "cf/cf.h"
#include "cupsapi/ppd_types.h"
#include "host/system.h"
#include "toolkit/object.h"

namespace vezel4::host {

// Statuses of the printing services (this platform's own values).
inline constexpr OSStatus kPMKeyNotFound = -30871;       // nothing stored under the key
inline constexpr OSStatus kPMKeyLocked = -30872;         // the stored value is locked
inline constexpr OSStatus kPMNoCurrentPrinter = -30873;  // the session has no printer
inline constexpr OSStatus kPMNoPaper = -30874;           // no paper to give

// The session data key under which the dialog gives its open PPD: a cf::Data whose bytes are
// the ppd_file_t* of the PPD (the address, in host byte order).
inline constexpr const char* kPMPPDReference = "kPMPPDReference";

// Posted by the dialog (the sender is the print settings, or null) whenever the destination
// paper changes.
inline constexpr const char* kPMPrintDestinationPaperDidChangeNotification =
    "PMPrintDestinationPaperDidChangeNotification";

// A rectangle in points, in the order top, left, bottom, right.
struct PMRect {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const PMRect&, const PMRect&) = default;
};

using PMOrientation = std::uint16_t;
inline constexpr PMOrientation kPMPortrait = 1;
inline constexpr PMOrientation kPMLandscape = 2;
inline constexpr PMOrientation kPMReversePortrait = 3;
inline constexpr PMOrientation kPMReverseLandscape = 4;

// Unprintable margins of a paper, in points.
struct PMPaperMargins {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const PMPaperMargins&, const PMPaperMargins&) = default;
};

// A paper: its name (what the dialog shows, for example "A4" or "US Letter"), its size in points
// (portrait) and its margins.
class VEZEL4_PLATFORM_API PMPaper final : public toolkit::NSObject {
 public:
  PMPaper(cf::StringRef name, double width, double height, PMPaperMargins margins = {});
  ~PMPaper() override;

  [[nodiscard]] cf::String* name() const noexcept { return name_.get(); }
  [[nodiscard]] double width() const noexcept { return width_; }
  [[nodiscard]] double height() const noexcept { return height_; }
  [[nodiscard]] const PMPaperMargins& margins() const noexcept { return margins_; }

 private:
  cf::StringRef name_;
  double width_;
  double height_;
  PMPaperMargins margins_;
};

// The document's page setup: a paper and an orientation.
class VEZEL4_PLATFORM_API PMPageFormat final : public toolkit::NSObject {
 public:
  PMPageFormat(std::shared_ptr<PMPaper> paper, PMOrientation orientation = kPMPortrait);
  ~PMPageFormat() override;

  [[nodiscard]] PMPaper* paper() const noexcept { return paper_.get(); }
  void setPaper(std::shared_ptr<PMPaper> paper) { paper_ = std::move(paper); }
  [[nodiscard]] PMOrientation orientation() const noexcept { return orientation_; }
  void setOrientation(PMOrientation orientation) noexcept { orientation_ = orientation; }
  // The whole paper in page coordinates, whose origin is the top left corner of the printable
  // area: portrait {−top margin, −left margin, height − top margin, width − left margin}; the
  // landscape orientations swap width and height (and the margins with them). Null paper: zero.
  [[nodiscard]] PMRect unadjustedPaperRect() const noexcept;

 private:
  std::shared_ptr<PMPaper> paper_;
  PMOrientation orientation_;
};

// The job's print settings: values by key, each stored as the object given (no copy), so a
// mutable dictionary stored here and read back is the same object and edits through it are part
// of the settings. The dialog also records the destination paper (the paper the job is scaled
// to), which travels in the data representation.
class VEZEL4_PLATFORM_API PMPrintSettings final : public toolkit::NSObject {
 public:
  PMPrintSettings();
  ~PMPrintSettings() override;

  // The value under `key` (borrowed), or null.
  [[nodiscard]] cf::Object* value(std::string_view key) const;
  // Stores `value` under `key` (null removes the entry). A locked entry can be neither replaced
  // nor removed: kPMKeyLocked. `locked` locks the new entry.
  OSStatus setValue(std::string_view key, cf::ObjectRef value, bool locked);
  [[nodiscard]] bool isLocked(std::string_view key) const;
  // Every entry, keys as strings: what the dialog hands to the print system as job options.
  [[nodiscard]] std::vector<cf::Dictionary::Entry> entries() const;

  [[nodiscard]] PMPaper* destinationPaper() const noexcept { return destination_.get(); }
  void setDestinationPaper(std::shared_ptr<PMPaper> paper) { destination_ = std::move(paper); }

  // An XML property list with every entry that is a property list (other entries are left out)
  // and the destination paper.
  [[nodiscard]] cf::DataRef createDataRepresentation() const;

 private:
  cf::MutableDictionaryRef values_;
  std::set<std::string, std::less<>> locked_;
  std::shared_ptr<PMPaper> destination_;
};

// A print queue: its identifier (the CUPS queue name) and the name shown for it.
class VEZEL4_PLATFORM_API PMPrinter final : public toolkit::NSObject {
 public:
  PMPrinter(cf::StringRef identifier, cf::StringRef name);
  ~PMPrinter() override;
  [[nodiscard]] cf::String* identifier() const noexcept { return identifier_.get(); }
  [[nodiscard]] cf::String* name() const noexcept { return name_.get(); }

 private:
  cf::StringRef identifier_;
  cf::StringRef name_;
};

// The dialog's printing session: the chosen printer, its open PPD, and named session data.
class VEZEL4_PLATFORM_API PMPrintSession final : public toolkit::NSObject {
 public:
  PMPrintSession();
  ~PMPrintSession() override;

  [[nodiscard]] PMPrinter* currentPrinter() const noexcept { return printer_.get(); }
  void setCurrentPrinter(std::shared_ptr<PMPrinter> printer) { printer_ = std::move(printer); }

  // The PPD of the chosen printer, borrowed: the dialog keeps it open while the session uses it.
  // Also sets (or, for null, removes) the session data kPMPPDReference.
  void setPPD(ppd_file_t* ppd);
  [[nodiscard]] ppd_file_t* ppd() const noexcept { return ppd_; }

  // Named session data (borrowed), or null.
  [[nodiscard]] cf::Object* data(std::string_view key) const;
  void setData(std::string_view key, cf::ObjectRef value);

 private:
  std::shared_ptr<PMPrinter> printer_;
  ppd_file_t* ppd_ = nullptr;
  cf::MutableDictionaryRef data_;
};

// The PM… calls. Out values are borrowed unless the name says Create.
enum class PMDataFormat { kPMDataFormatXMLDefault };

VEZEL4_PLATFORM_API OSStatus PMSessionGetDataFromSession(const PMPrintSession* session,
                                                         std::string_view key, cf::Object** data);
VEZEL4_PLATFORM_API OSStatus PMSessionGetCurrentPrinter(const PMPrintSession* session,
                                                        PMPrinter** printer);
// The printer's identifier (borrowed); null for a null printer.
[[nodiscard]] VEZEL4_PLATFORM_API cf::String* PMPrinterGetID(const PMPrinter* printer);

VEZEL4_PLATFORM_API OSStatus PMPrintSettingsGetValue(const PMPrintSettings* settings,
                                                     std::string_view key, cf::Object** value);
VEZEL4_PLATFORM_API OSStatus PMPrintSettingsGetValue(const PMPrintSettings* settings,
                                                     const cf::String* key, cf::Object** value);
VEZEL4_PLATFORM_API OSStatus PMPrintSettingsSetValue(PMPrintSettings* settings,
                                                     std::string_view key, cf::ObjectRef value,
                                                     bool locked);
VEZEL4_PLATFORM_API OSStatus PMPrintSettingsSetValue(PMPrintSettings* settings,
                                                     const cf::String* key, cf::ObjectRef value,
                                                     bool locked);
VEZEL4_PLATFORM_API OSStatus PMPrintSettingsCreateDataRepresentation(
    const PMPrintSettings* settings, cf::DataRef* data, PMDataFormat format);
// A page format whose paper is the destination paper recorded in `data`; kPMNoPaper when it
// records none, paramErr when it is no data representation of print settings.
VEZEL4_PLATFORM_API OSStatus PMPageFormatCreateWithDataRepresentation(
    const cf::Data* data, std::shared_ptr<PMPageFormat>* format);

VEZEL4_PLATFORM_API OSStatus PMGetPageFormatPaper(const PMPageFormat* format, PMPaper** paper);
VEZEL4_PLATFORM_API OSStatus PMPaperGetName(const PMPaper* paper, cf::String** name);
VEZEL4_PLATFORM_API OSStatus PMGetOrientation(const PMPageFormat* format,
                                              PMOrientation* orientation);
VEZEL4_PLATFORM_API OSStatus PMGetUnadjustedPaperRect(const PMPageFormat* format, PMRect* rect);

}  // namespace vezel4::host
