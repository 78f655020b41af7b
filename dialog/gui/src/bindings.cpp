// Containers, static text, check boxes, push buttons and radio matrices.
#include "bindings.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace vezel4::gui::detail {
namespace {

std::string titleText(const cf::String* title) { return title != nullptr ? title->utf8() : ""; }

// Sets the label's text when it differs (setting it again would restart an ongoing selection).
void setLabelText(GtkLabel* label, const std::string& text) {
  if (text != gtk_label_get_text(label)) gtk_label_set_text(label, text.c_str());
}

guint16 colourComponent(double value) {
  return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535.0));
}

// An NSView: a GtkFixed for the subviews.
class ContainerBinding final : public Binding {
 public:
  ContainerBinding(RendererContext& context, toolkit::NSView& view)
      : Binding(context, view, gtk_fixed_new()) {}
  [[nodiscard]] GtkFixed* content() const noexcept override { return GTK_FIXED(widget()); }
};

// An NSBox: a frame with the box's title around a GtkFixed for the subviews.
class BoxBinding final : public Binding {
 public:
  BoxBinding(RendererContext& context, toolkit::NSBox& box)
      : Binding(context, box, gtk_frame_new(nullptr)), box_(box), fixed_(gtk_fixed_new()) {
    gtk_frame_set_child(GTK_FRAME(widget()), fixed_);
  }
  [[nodiscard]] GtkFixed* content() const noexcept override { return GTK_FIXED(fixed_); }

  // The frame minus the title and border the frame widget draws around its content, as the
  // platform's box insets its content view.
  [[nodiscard]] double contentHeight() override {
    synchronizeContent();  // the title, which takes room
    const toolkit::NSRect frame = box_.frame();
    int width = 0;
    int height = 0;
    gtk_widget_set_size_request(widget(), -1, -1);
    gtk_widget_measure(widget(), GTK_ORIENTATION_HORIZONTAL, -1, &width, nullptr, nullptr, nullptr);
    gtk_widget_measure(widget(), GTK_ORIENTATION_VERTICAL, -1, &height, nullptr, nullptr, nullptr);
    const double contentWidth = std::max(0.0, frame.width - width);
    const double content = std::max(0.0, frame.height - height);
    gtk_widget_set_size_request(fixed_, static_cast<int>(contentWidth), static_cast<int>(content));
    gtk_widget_set_size_request(widget(), static_cast<int>(std::lround(frame.width)),
                                static_cast<int>(std::lround(frame.height)));
    return content;
  }

 private:
  void synchronizeContent() override {
    const std::string title = titleText(box_.title());
    const char* shown = gtk_frame_get_label(GTK_FRAME(widget()));
    if (title != (shown != nullptr ? shown : "")) {
      gtk_frame_set_label(GTK_FRAME(widget()), title.empty() ? nullptr : title.c_str());
    }
  }

  toolkit::NSBox& box_;
  GtkWidget* fixed_;
};

// Static text: a label of the field's display string (a secure field's bullets, never its text)
// in the field's text colour.
class LabelBinding final : public Binding {
 public:
  LabelBinding(RendererContext& context, toolkit::NSTextField& field)
      : Binding(context, field, frameBoundLabel("")), field_(field) {}

 private:
  void synchronizeContent() override {
    setLabelText(GTK_LABEL(widget()), field_.displayString()->utf8());
    const toolkit::NSColor colour = field_.textColor();
    if (shownColour_ == colour) return;
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes,
                           pango_attr_foreground_new(colourComponent(colour.redComponent()),
                                                     colourComponent(colour.greenComponent()),
                                                     colourComponent(colour.blueComponent())));
    pango_attr_list_insert(
        attributes, pango_attr_foreground_alpha_new(colourComponent(colour.alphaComponent())));
    gtk_label_set_attributes(GTK_LABEL(widget()), attributes);
    pango_attr_list_unref(attributes);
    shownColour_ = colour;
  }

  toolkit::NSTextField& field_;
  // What the label is drawn in; no colour at all yet (alpha −1 matches no toolkit colour).
  toolkit::NSColor shownColour_{0, 0, 0, -1};
};

// A check box: a click is the button's performClick.
class CheckBoxBinding final : public Binding {
 public:
  CheckBoxBinding(RendererContext& context, toolkit::NSButton& button)
      : Binding(context, button, gtk_check_button_new()), button_(button) {
    label_ = frameBoundLabel("");
    gtk_check_button_set_child(GTK_CHECK_BUTTON(widget()), label_);
    connect(widget(), "toggled", &onToggled);
  }

 private:
  static void onToggled(GtkCheckButton*, gpointer data) {
    auto* self = static_cast<CheckBoxBinding*>(data);
    if (self->synchronizing()) return;
    self->button_.performClick();
    self->eventDone();
  }

  void synchronizeContent() override {
    setLabelText(GTK_LABEL(label_), titleText(button_.title()));
    auto* check = GTK_CHECK_BUTTON(widget());
    const bool active = button_.state() == toolkit::NSOnState;
    const bool mixed = button_.state() == toolkit::NSMixedState;
    if (gtk_check_button_get_active(check) != active) gtk_check_button_set_active(check, active);
    if (gtk_check_button_get_inconsistent(check) != mixed) {
      gtk_check_button_set_inconsistent(check, mixed);
    }
  }

  toolkit::NSButton& button_;
  GtkWidget* label_;
};

// A push button: a click is the button's performClick.
class PushButtonBinding final : public Binding {
 public:
  PushButtonBinding(RendererContext& context, toolkit::NSButton& button)
      : Binding(context, button, gtk_button_new()), button_(button) {
    label_ = frameBoundLabel("");
    gtk_label_set_xalign(GTK_LABEL(label_), 0.5F);
    gtk_button_set_child(GTK_BUTTON(widget()), label_);
    connect(widget(), "clicked", &onClicked);
  }

 private:
  static void onClicked(GtkButton*, gpointer data) {
    auto* self = static_cast<PushButtonBinding*>(data);
    if (self->synchronizing()) return;
    self->button_.performClick();
    self->eventDone();
  }

  void synchronizeContent() override {
    setLabelText(GTK_LABEL(label_), titleText(button_.title()));
  }

  toolkit::NSButton& button_;
  GtkWidget* label_;
};

// A radio matrix: a grid of grouped check buttons, one per cell; a click on one is the matrix's
// userSelectCellAtRow.
class MatrixBinding final : public Binding {
 public:
  MatrixBinding(RendererContext& context, toolkit::NSMatrix& matrix)
      : Binding(context, matrix, gtk_grid_new()), matrix_(matrix) {
    gtk_grid_set_row_homogeneous(GTK_GRID(widget()), TRUE);
    gtk_grid_set_column_homogeneous(GTK_GRID(widget()), TRUE);
    gtk_grid_set_column_spacing(GTK_GRID(widget()), 12);
  }

 private:
  // One radio button and the handler that knows its cell.
  struct Cell {
    MatrixBinding* matrix;
    long row;
    long column;
    GtkWidget* button;
    GtkWidget* label;
    std::unique_ptr<Connections> connections;
  };

  static void onToggled(GtkCheckButton* button, gpointer data) {
    auto* cell = static_cast<Cell*>(data);
    MatrixBinding* self = cell->matrix;
    // Only the button turned on is the click; the one turned off with it is GTK's doing.
    if (self->synchronizing() || !gtk_check_button_get_active(button)) return;
    self->matrix_.userSelectCellAtRow(cell->row, cell->column);
    self->eventDone();
  }

  // Makes one button per cell when the grid's size changed (and at the first synchronisation).
  void rebuildCells() {
    for (Cell& cell : cells_) {
      cell.connections.reset();
      gtk_grid_remove(GTK_GRID(widget()), cell.button);
    }
    cells_.clear();
    const long rows = matrix_.numberOfRows();
    const long columns = matrix_.numberOfColumns();
    cells_.reserve(static_cast<std::size_t>(std::max(0L, rows * columns)));
    GtkCheckButton* group = nullptr;
    for (long row = 0; row < rows; ++row) {
      for (long column = 0; column < columns; ++column) {
        GtkWidget* button = gtk_check_button_new();
        GtkWidget* label = frameBoundLabel("");
        gtk_check_button_set_child(GTK_CHECK_BUTTON(button), label);
        if (group == nullptr) {
          group = GTK_CHECK_BUTTON(button);
        } else {
          gtk_check_button_set_group(GTK_CHECK_BUTTON(button), group);
        }
        gtk_grid_attach(GTK_GRID(widget()), button, static_cast<int>(column), static_cast<int>(row),
                        1, 1);
        cells_.push_back({this, row, column, button, label, std::make_unique<Connections>()});
      }
    }
    // Connected once the vector no longer moves: each handler keeps its cell's address.
    for (Cell& cell : cells_) cell.connections->connect(cell.button, "toggled", &onToggled, &cell);
  }

  [[nodiscard]] bool isSelected(const Cell& cell) const noexcept {
    return cell.row == matrix_.selectedRow() && cell.column == matrix_.selectedColumn();
  }

  void synchronizeContent() override {
    if (matrix_.numberOfRows() != rows_ || matrix_.numberOfColumns() != columns_) {
      rebuildCells();
      rows_ = matrix_.numberOfRows();
      columns_ = matrix_.numberOfColumns();
    }
    const std::vector<toolkit::NSCell*> cells = matrix_.cells();
    // The button turned off first, so that no moment has two buttons on.
    for (const Cell& cell : cells_) {
      auto* check = GTK_CHECK_BUTTON(cell.button);
      if (!isSelected(cell) && gtk_check_button_get_active(check)) {
        gtk_check_button_set_active(check, FALSE);
      }
    }
    for (std::size_t i = 0; i < cells_.size() && i < cells.size(); ++i) {
      const Cell& cell = cells_[i];
      setLabelText(GTK_LABEL(cell.label), titleText(cells[i]->title()));
      gtk_widget_set_sensitive(cell.button, cells[i]->isEnabled());
      auto* check = GTK_CHECK_BUTTON(cell.button);
      if (isSelected(cell) && !gtk_check_button_get_active(check)) {
        gtk_check_button_set_active(check, TRUE);
      }
    }
  }

  toolkit::NSMatrix& matrix_;
  std::vector<Cell> cells_;
  // The grid the buttons were made for; none yet.
  long rows_ = -1;
  long columns_ = -1;
};

// A control this renderer does not draw: an empty area at its frame.
class BlankBinding final : public Binding {
 public:
  BlankBinding(RendererContext& context, toolkit::NSView& view)
      : Binding(context, view, gtk_fixed_new()) {}
};

}  // namespace

Binding::Binding(RendererContext& context, toolkit::NSView& view, GtkWidget* widget)
    : context_(context), view_(view), widget_(widget) {
  // The outlet name, for a reader of the widget tree (GTK's inspector, a test).
  if (!view.identifier().empty()) gtk_widget_set_name(widget, view.identifier().c_str());
}

Binding::~Binding() = default;

void Binding::synchronize() {
  const RendererContext::Synchronizing scope(context_);
  const bool visible = !view_.isHidden();
  if (gtk_widget_get_visible(widget_) != visible) gtk_widget_set_visible(widget_, visible);
  if (const auto* control = dynamic_cast<const toolkit::NSControl*>(&view_)) {
    if (gtk_widget_get_sensitive(widget_) != control->isEnabled()) {
      gtk_widget_set_sensitive(widget_, control->isEnabled());
    }
  }
  synchronizeContent();
}

GtkWidget* frameBoundLabel(const char* text) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
  gtk_label_set_width_chars(GTK_LABEL(label), 1);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
  gtk_label_set_single_line_mode(GTK_LABEL(label), TRUE);
  gtk_widget_set_hexpand(label, TRUE);
  return label;
}

std::unique_ptr<Binding> createBinding(RendererContext& context, toolkit::NSView& view) {
  if (auto* field = dynamic_cast<toolkit::NSTextField*>(&view)) {
    if (!field->isEditable()) return std::make_unique<LabelBinding>(context, *field);
    return createEntryBinding(context, *field, field->isKindOfClass<toolkit::NSSecureTextField>());
  }
  if (auto* popUp = dynamic_cast<toolkit::NSPopUpButton*>(&view)) {
    return createPopUpBinding(context, *popUp);
  }
  if (auto* matrix = dynamic_cast<toolkit::NSMatrix*>(&view)) {
    return std::make_unique<MatrixBinding>(context, *matrix);
  }
  if (auto* button = dynamic_cast<toolkit::NSButton*>(&view)) {
    if (button->buttonType() == toolkit::NSButton::Type::kPushButton) {
      return std::make_unique<PushButtonBinding>(context, *button);
    }
    return std::make_unique<CheckBoxBinding>(context, *button);
  }
  if (dynamic_cast<toolkit::NSControl*>(&view) != nullptr) {
    return std::make_unique<BlankBinding>(context, view);
  }
  if (auto* box = dynamic_cast<toolkit::NSBox*>(&view)) {
    return std::make_unique<BoxBinding>(context, *box);
  }
  return std::make_unique<ContainerBinding>(context, view);
}

}  // namespace vezel4::gui::detail
