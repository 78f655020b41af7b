// A pop-up button as a drop-down: an item picked is the pop-up's userSelectItemAtIndex.
#include <set>
#include <string>
#include <vector>

#include "bindings.h"

namespace vezel4::gui::detail {
namespace {

class PopUpBinding final : public Binding {
 public:
  PopUpBinding(RendererContext& context, toolkit::NSPopUpButton& popUp)
      : Binding(context, popUp, createDropDown()), popUp_(popUp) {
    model_ = GTK_STRING_LIST(gtk_drop_down_get_model(GTK_DROP_DOWN(widget())));

    // The button shows the selected item's title; its width is the frame's, not the title's.
    GtkListItemFactory* button = gtk_signal_list_item_factory_new();
    connect(button, "setup", &onSetupButtonItem);
    connect(button, "bind", &onBindButtonItem);
    gtk_drop_down_set_factory(GTK_DROP_DOWN(widget()), button);
    g_object_unref(button);

    // The list: each title, a check mark at the selected item, disabled items insensitive and
    // neither selectable (hovered) nor activatable (picked).
    GtkListItemFactory* list = gtk_signal_list_item_factory_new();
    connect(list, "setup", &onSetupListItem);
    connect(list, "bind", &onBindListItem);
    connect(list, "unbind", &onUnbindListItem);
    gtk_drop_down_set_list_factory(GTK_DROP_DOWN(widget()), list);
    g_object_unref(list);

    connect(widget(), "notify::selected", &onSelected);
  }

 private:
  static GtkWidget* createDropDown() {
    return gtk_drop_down_new(G_LIST_MODEL(gtk_string_list_new(nullptr)), nullptr);
  }

  static const char* itemTitle(GtkListItem* item) {
    auto* string = GTK_STRING_OBJECT(gtk_list_item_get_item(item));
    return string != nullptr ? gtk_string_object_get_string(string) : "";
  }

  static void onSetupButtonItem(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    gtk_list_item_set_child(item, frameBoundLabel(""));
  }

  static void onBindButtonItem(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    gtk_label_set_text(GTK_LABEL(gtk_list_item_get_child(item)), itemTitle(item));
  }

  static void onSetupListItem(GtkSignalListItemFactory*, GtkListItem* item, gpointer) {
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* label = gtk_label_new("");
    gtk_label_set_xalign(GTK_LABEL(label), 0.0F);
    gtk_widget_set_hexpand(label, TRUE);
    gtk_box_append(GTK_BOX(row), label);
    gtk_box_append(GTK_BOX(row), gtk_image_new_from_icon_name("object-select-symbolic"));
    gtk_list_item_set_child(item, row);
  }

  static void onBindListItem(GtkSignalListItemFactory*, GtkListItem* item, gpointer data) {
    auto* self = static_cast<PopUpBinding*>(data);
    self->boundItems_.insert(item);
    self->showListItem(item);
  }

  static void onUnbindListItem(GtkSignalListItemFactory*, GtkListItem* item, gpointer data) {
    static_cast<PopUpBinding*>(data)->boundItems_.erase(item);
  }

  static void onSelected(GtkDropDown* dropDown, GParamSpec*, gpointer data) {
    auto* self = static_cast<PopUpBinding*>(data);
    if (self->synchronizing()) return;
    const guint selected = gtk_drop_down_get_selected(dropDown);
    // The drop-down also tells of selections it was given (its own notifications can arrive after
    // the synchronisation that set them): only another item than the pop-up's is a pick.
    if (selected == GTK_INVALID_LIST_POSITION ||
        static_cast<long>(selected) == self->popUp_.indexOfSelectedItem()) {
      return;
    }
    self->popUp_.userSelectItemAtIndex(static_cast<long>(selected));
    self->eventDone();
  }

  void showListItem(GtkListItem* item) const {
    GtkWidget* row = gtk_list_item_get_child(item);
    const guint position = gtk_list_item_get_position(item);
    const bool enabled = position < enabled_.size() && enabled_[position];
    gtk_label_set_text(GTK_LABEL(gtk_widget_get_first_child(row)), itemTitle(item));
    gtk_widget_set_sensitive(row, enabled);
    gtk_list_item_set_selectable(item, enabled);
    gtk_list_item_set_activatable(item, enabled);
    const bool selected = position == gtk_drop_down_get_selected(GTK_DROP_DOWN(widget()));
    gtk_widget_set_opacity(gtk_widget_get_last_child(row), selected ? 1.0 : 0.0);
  }

  void synchronizeContent() override {
    std::vector<std::string> titles;
    std::vector<bool> enabled;
    for (long i = 0; i < popUp_.numberOfItems(); ++i) {
      const toolkit::NSMenuItem* item = popUp_.itemAtIndex(i);
      titles.push_back(item->title() != nullptr ? item->title()->utf8() : "");
      enabled.push_back(item->isEnabled());
    }
    if (titles != titles_ || enabled != enabled_) {
      // Replacing every item rebinds every row, so the list shows the new enabled flags.
      titles_ = std::move(titles);
      enabled_ = std::move(enabled);
      std::vector<const char*> additions;
      for (const std::string& title : titles_) additions.push_back(title.c_str());
      additions.push_back(nullptr);
      gtk_string_list_splice(model_, 0, g_list_model_get_n_items(G_LIST_MODEL(model_)),
                             additions.data());
    }
    const long selected = popUp_.indexOfSelectedItem();
    const guint shown = selected < 0 ? GTK_INVALID_LIST_POSITION : static_cast<guint>(selected);
    if (gtk_drop_down_get_selected(GTK_DROP_DOWN(widget())) != shown) {
      gtk_drop_down_set_selected(GTK_DROP_DOWN(widget()), shown);
    }
    for (GtkListItem* item : boundItems_) showListItem(item);
  }

  toolkit::NSPopUpButton& popUp_;
  GtkStringList* model_;  // owned by the drop-down
  // What the model shows: the items' titles and enabled flags.
  std::vector<std::string> titles_;
  std::vector<bool> enabled_;
  // The list rows bound now (the list view owns them).
  std::set<GtkListItem*> boundItems_;
};

}  // namespace

std::unique_ptr<Binding> createPopUpBinding(RendererContext& context,
                                            toolkit::NSPopUpButton& popUp) {
  return std::make_unique<PopUpBinding>(context, popUp);
}

}  // namespace vezel4::gui::detail
