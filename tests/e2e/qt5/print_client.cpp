// A KDE application's print dialog: Qt 5's QPrintDialog over a QPrinter, with Qt's own CUPS
// support, as KDE applications show it on Debian 12. The printer and its options come from CUPS
// (CUPS_SERVER names the spooler); the two-sided choice is clicked in the dialog's Options page,
// Print is clicked, and the application paints its pages into the QPrinter, which hands the job
// to CUPS when painting ends (Qt sends it as PDF, with the dialog's choices as job options).
//
// Usage: vezel4-qt5-print-client --printer QUEUE [--two-sided none|long|short] [--title TEXT]
//            [--pages N] [--advanced yes]
// Standard output: one "printer: NAME" line for every printer Qt can offer; one line
// "two-sided: none=on|off long=on|off short=on|off" saying which of the dialog's two-sided
// choices can be clicked; "sent" once the job is handed to CUPS. With --advanced, no job: the
// dialog's Properties are opened and their Advanced page is written out, a line
// "group: TEXT" for each group of options and under it "option: LABEL: CHOICE | CHOICE ..." for
// each option, as the page shows them. Exit status 0 done, 1 a step failed (said on standard
// error), 2 usage.

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

struct Request {
  std::string printer;
  std::string twoSided;  // empty: as the dialog shows it
  std::string title = "qt5 job";
  int pages = 2;
  bool advanced = false;
};

[[noreturn]] void fail(const std::string& message) {
  std::cerr << "vezel4-qt5-print-client: " << message << '\n';
  std::exit(1);
}

std::optional<Request> parse(int argc, char** argv) {
  Request request;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--printer") {
      request.printer = value;
    } else if (flag == "--two-sided" && (value == "none" || value == "long" || value == "short")) {
      request.twoSided = value;
    } else if (flag == "--title") {
      request.title = value;
    } else if (flag == "--pages" && !value.empty() &&
               value.find_first_not_of("0123456789") == std::string::npos && value.size() < 4) {
      request.pages = std::stoi(value);
    } else if (flag == "--advanced" && value == "yes") {
      request.advanced = true;
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0 || request.printer.empty() || request.pages < 1) return std::nullopt;
  return request;
}

// The dialog's radio button of one two-sided choice, by the object name Qt gives it.
QRadioButton* twoSidedButton(QPrintDialog& dialog, const std::string& choice) {
  const char* name =
      choice == "none" ? "noDuplex" : (choice == "long" ? "duplexLong" : "duplexShort");
  auto* button = dialog.findChild<QRadioButton*>(QString::fromLatin1(name));
  if (button == nullptr) fail(std::string{"the dialog has no two-sided button "} + name);
  return button;
}

void paintPages(QPrinter& printer, int pages) {
  QPainter painter;
  if (!painter.begin(&printer)) fail("the printer cannot be painted on");
  for (int page = 1; page <= pages; ++page) {
    if (page > 1 && !printer.newPage()) fail("the printer gives no new page");
    painter.drawText(QPointF{100.0, 100.0}, QStringLiteral("from qt5, page %1").arg(page));
  }
  // Ending the painter ends the job: Qt's CUPS support sends it.
  if (!painter.end()) fail("the job could not be finished");
}

// The Advanced page of the printer's properties as it shows them: each group box's title, then
// each of its pop-up menus with the label before it (the page's rows are a label, the menu and
// an empty warning label, made in that order).
void writeAdvancedPage(QWidget& properties) {
  auto* tabs = properties.findChild<QTabWidget*>();
  if (tabs == nullptr || tabs->count() == 0) fail("the properties have no pages");
  QWidget* advanced = tabs->widget(tabs->count() - 1);
  for (auto* group : advanced->findChildren<QGroupBox*>()) {
    std::cout << "group: " << group->title().toStdString() << '\n';
    QString label;
    for (auto* widget : group->findChildren<QWidget*>()) {
      if (auto* text = qobject_cast<QLabel*>(widget); text != nullptr && !text->text().isEmpty()) {
        label = text->text();
      } else if (auto* menu = qobject_cast<QComboBox*>(widget)) {
        std::cout << "option: " << label.toStdString() << ':';
        for (int i = 0; i < menu->count(); ++i)
          std::cout << (i == 0 ? " " : " | ") << menu->itemText(i).toStdString();
        std::cout << '\n';
      }
    }
  }
}

// Opens the dialog's printer properties (a modal dialog of their own), writes their Advanced
// page once they show, and closes them.
void showAdvancedPage(QPrintDialog& dialog) {
  auto* properties = dialog.findChild<QPushButton*>(QStringLiteral("properties"));
  if (properties == nullptr || !properties->isEnabled()) fail("the dialog has no Properties");
  bool written = false;
  QTimer::singleShot(0, [&] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      auto* shown = qobject_cast<QDialog*>(window);
      if (shown == nullptr || shown == &dialog || !shown->isVisible()) continue;
      writeAdvancedPage(*shown);
      written = true;
      shown->reject();
    }
  });
  properties->click();  // returns when the properties are closed
  if (!written) fail("the printer properties did not show");
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Request> request = parse(argc, argv);
  if (!request) {
    std::cerr << "usage: vezel4-qt5-print-client --printer QUEUE [--two-sided none|long|short] "
                 "[--title TEXT] "
                 "[--pages N] [--advanced yes]\n";
    return 2;
  }
  QApplication application{argc, argv};
  for (const QString& name : QPrinterInfo::availablePrinterNames())
    std::cout << "printer: " << name.toStdString() << '\n';

  QPrinter printer{QPrinter::HighResolution};
  printer.setPrinterName(QString::fromStdString(request->printer));
  if (printer.printerName() != QString::fromStdString(request->printer))
    fail("Qt has no printer " + request->printer);
  printer.setDocName(QString::fromStdString(request->title));

  QPrintDialog dialog{&printer};
  dialog.show();
  QApplication::processEvents();

  const auto state = [&](const char* choice) {
    return twoSidedButton(dialog, choice)->isEnabled() ? "on" : "off";
  };
  std::cout << "two-sided: none=" << state("none") << " long=" << state("long")
            << " short=" << state("short") << '\n';
  std::cout.flush();

  if (request->advanced) {
    showAdvancedPage(dialog);
    return 0;
  }

  if (!request->twoSided.empty()) {
    QRadioButton* button = twoSidedButton(dialog, request->twoSided);
    if (!button->isEnabled())
      fail("the two-sided choice " + request->twoSided + " cannot be clicked");
    button->click();
    QApplication::processEvents();
    if (!button->isChecked())
      fail("the two-sided choice " + request->twoSided + " did not take the click");
  }

  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  if (buttons == nullptr || buttons->button(QDialogButtonBox::Ok) == nullptr)
    fail("the dialog has no Print button");
  buttons->button(QDialogButtonBox::Ok)->click();
  QApplication::processEvents();
  if (dialog.result() != QDialog::Accepted) fail("Print did not accept the dialog");

  paintPages(printer, request->pages);
  std::cout << "sent\n";
  return 0;
}
