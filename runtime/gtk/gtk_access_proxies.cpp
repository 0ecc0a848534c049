#include "runtime/gtk/gtk_access_proxies.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace zarn::ui::host {
namespace {

// A widget that draws nothing, takes no room and holds other proxies.
struct AccessProxy {
  GtkWidget parent_instance;
};
struct AccessProxyClass {
  GtkWidgetClass parent_class;
};

GType access_proxy_get_type();
G_DEFINE_TYPE(AccessProxy, access_proxy, GTK_TYPE_WIDGET)

void access_proxy_measure(GtkWidget*, GtkOrientation, int, int* minimum, int* natural,
                          int* minimum_baseline, int* natural_baseline) {
  *minimum = *natural = 0;
  *minimum_baseline = *natural_baseline = -1;
}

// Children are placed by the host, one by one, as their bounds change.
void access_proxy_size_allocate(GtkWidget*, int, int, int) {}

void access_proxy_class_init(AccessProxyClass* klass) {
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->measure = access_proxy_measure;
  widget_class->size_allocate = access_proxy_size_allocate;
}

void access_proxy_init(AccessProxy*) {}

constexpr const char* kIdKey = "zarn-access-id";
constexpr const char* kOwnerKey = "zarn-access-owner";
constexpr const char* kActionGroup = "node";
// AT-SPI lists a widget's actions in the order of GTK's hash table of their full names, and tools
// run the first when asked to activate: "node.popup-menu" lands after "node.activate" there
// ("node.menu" would land before it).
constexpr const char* kMenuAction = "popup-menu";

GtkWidget* widget_of(ProxySink::Handle handle) {
  return reinterpret_cast<GtkWidget*>(static_cast<std::uintptr_t>(handle));
}
ProxySink::Handle handle_of(GtkWidget* widget) {
  return static_cast<ProxySink::Handle>(reinterpret_cast<std::uintptr_t>(widget));
}

GtkAccessibleRole gtk_role(a11y::Role role) {
  switch (role) {
    case a11y::Role::Toolbar:
      return GTK_ACCESSIBLE_ROLE_TOOLBAR;
    case a11y::Role::TabList:
      return GTK_ACCESSIBLE_ROLE_TAB_LIST;
    case a11y::Role::Tab:
      return GTK_ACCESSIBLE_ROLE_TAB;
    case a11y::Role::List:
      return GTK_ACCESSIBLE_ROLE_LIST;
    case a11y::Role::ListItem:
      return GTK_ACCESSIBLE_ROLE_LIST_ITEM;
    case a11y::Role::Grid:
      return GTK_ACCESSIBLE_ROLE_GRID;
    case a11y::Role::Row:
      return GTK_ACCESSIBLE_ROLE_ROW;
    case a11y::Role::Cell:
      return GTK_ACCESSIBLE_ROLE_CELL;
    case a11y::Role::Button:
      return GTK_ACCESSIBLE_ROLE_BUTTON;
    case a11y::Role::TextInput:
      return GTK_ACCESSIBLE_ROLE_TEXT_BOX;
    case a11y::Role::Menu:
      return GTK_ACCESSIBLE_ROLE_MENU;
    case a11y::Role::MenuItem:
      return GTK_ACCESSIBLE_ROLE_MENU_ITEM;
    case a11y::Role::Status:
      return GTK_ACCESSIBLE_ROLE_STATUS;
    case a11y::Role::Application:
    case a11y::Role::Unknown:
      break;
  }
  return GTK_ACCESSIBLE_ROLE_GROUP;
}

// Roles whose items a user selects: their proxies say "not selected" as well as "selected".
bool selectable(a11y::Role role) {
  return role == a11y::Role::Tab || role == a11y::Role::Row || role == a11y::Role::Cell ||
         role == a11y::Role::ListItem || role == a11y::Role::MenuItem;
}

void run_activation(GtkWidget* proxy, a11y::ActivationKind kind) {
  auto* owner = static_cast<GtkAccessProxies*>(g_object_get_data(G_OBJECT(proxy), kOwnerKey));
  if (owner != nullptr) owner->activated(proxy, kind);
}

void on_activate(GSimpleAction*, GVariant*, gpointer data) {
  run_activation(static_cast<GtkWidget*>(data), a11y::ActivationKind::Default);
}

void on_menu(GSimpleAction*, GVariant*, gpointer data) {
  run_activation(static_cast<GtkWidget*>(data), a11y::ActivationKind::Menu);
}

void add_action(GSimpleActionGroup* group, const char* name, GCallback callback, GtkWidget* proxy) {
  GSimpleAction* action = g_simple_action_new(name, nullptr);
  g_signal_connect(action, "activate", callback, proxy);
  g_action_map_add_action(G_ACTION_MAP(group), G_ACTION(action));
  g_object_unref(action);
}

// The default action, and a second one that opens the node's menu when it has one (activation
// stays first, see kMenuAction). Keyboard presses reach the program as keys instead.
void offer_actions(GtkWidget* proxy, bool menu) {
  GSimpleActionGroup* group = g_simple_action_group_new();
  add_action(group, "activate", G_CALLBACK(on_activate), proxy);
  if (menu) add_action(group, kMenuAction, G_CALLBACK(on_menu), proxy);
  gtk_widget_insert_action_group(proxy, kActionGroup, G_ACTION_GROUP(group));
  g_object_unref(group);
}

void place(GtkWidget* proxy, const Rect& placement) {
  const int x = static_cast<int>(std::lround(placement.x0));
  const int y = static_cast<int>(std::lround(placement.y0));
  GtkAllocation allocation{x, y, std::max(0, static_cast<int>(std::lround(placement.x1)) - x),
                           std::max(0, static_cast<int>(std::lround(placement.y1)) - y)};
  // GTK wants a size asked for before one is given.
  int minimum = 0, natural = 0;
  gtk_widget_measure(proxy, GTK_ORIENTATION_HORIZONTAL, -1, &minimum, &natural, nullptr, nullptr);
  gtk_widget_size_allocate(proxy, &allocation, -1);
}

void drop(GtkWidget* proxy) {
  while (GtkWidget* child = gtk_widget_get_first_child(proxy)) drop(child);
  gtk_widget_unparent(proxy);
}

}  // namespace

GtkAccessProxies::GtkAccessProxies(GtkWidget* surface, Activate activate)
    : surface_(surface), activate_(std::move(activate)) {}

ProxySink::Handle GtkAccessProxies::root() {
  return handle_of(surface_);
}

ProxySink::Handle GtkAccessProxies::create(Handle parent, Handle after, const ProxyState& state) {
  const GType type = state.kind == ProxyKind::Text ? GTK_TYPE_INSCRIPTION : access_proxy_get_type();
  GtkWidget* proxy =
      GTK_WIDGET(g_object_new(type, "accessible-role", gtk_role(state.role), nullptr));
  // A clipped inscription lays its whole text out at every placement to choose between one line
  // and many; an ellipsized one does not. Proxies are never drawn, so nothing shows the
  // difference, and the bus still reads the whole text.
  if (state.kind == ProxyKind::Text) {
    gtk_inscription_set_text_overflow(GTK_INSCRIPTION(proxy),
                                      GTK_INSCRIPTION_OVERFLOW_ELLIPSIZE_END);
  }
  // Below the surface, proxies stay unmapped; their own children follow them.
  GtkWidget* parent_widget = widget_of(parent);
  if (parent_widget == surface_) gtk_widget_set_child_visible(proxy, FALSE);
  gtk_widget_insert_after(proxy, parent_widget, after == 0 ? nullptr : widget_of(after));
  g_object_set_data(G_OBJECT(proxy), kOwnerKey, this);
  update(handle_of(proxy), state, kAllFields);
  // GTK sends a widget's changes (a new name, the focus) to the bus only while it is realized,
  // and a widget that is never mapped is realized only when inserted below a realized parent or
  // here. Realizing draws nothing.
  if (gtk_widget_get_realized(parent_widget)) gtk_widget_realize(proxy);
  return handle_of(proxy);
}

void GtkAccessProxies::update(Handle handle, const ProxyState& state, std::uint32_t changed) {
  GtkWidget* proxy = widget_of(handle);
  GtkAccessible* accessible = GTK_ACCESSIBLE(proxy);
  const bool is_root = proxy == surface_;
  // An inscription names itself after its text: the name is set after the text.
  if ((changed & kFieldValue) && state.kind == ProxyKind::Text && !is_root) {
    gtk_inscription_set_text(GTK_INSCRIPTION(proxy), state.value.c_str());
    changed |= kFieldName;
  }
  if (changed & kFieldName) {
    gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_LABEL, state.name.c_str(),
                                   -1);
  }
  if (changed & kFieldDescription) {
    gtk_accessible_update_property(accessible, GTK_ACCESSIBLE_PROPERTY_DESCRIPTION,
                                   state.description.c_str(), -1);
  }
  if (changed & kFieldBusy) {
    gtk_accessible_update_state(accessible, GTK_ACCESSIBLE_STATE_BUSY, state.busy ? TRUE : FALSE,
                                -1);
  }
  // The surface keeps its own size, focus and selection.
  if (is_root) return;
  if (changed & kFieldPlacement) place(proxy, state.placement);
  if (changed & kFieldFocusable) gtk_widget_set_focusable(proxy, state.focusable);
  if (changed & kFieldSelected) {
    if (state.selected || selectable(state.role)) {
      gtk_accessible_update_state(accessible, GTK_ACCESSIBLE_STATE_SELECTED,
                                  state.selected ? TRUE : FALSE, -1);
    } else {
      gtk_accessible_reset_state(accessible, GTK_ACCESSIBLE_STATE_SELECTED);
    }
  }
  if (changed & kFieldPosition) {
    if (state.position && state.set_size) {
      gtk_accessible_update_relation(
          accessible, GTK_ACCESSIBLE_RELATION_POS_IN_SET, static_cast<int>(*state.position),
          GTK_ACCESSIBLE_RELATION_SET_SIZE, static_cast<int>(*state.set_size), -1);
    } else {
      gtk_accessible_reset_relation(accessible, GTK_ACCESSIBLE_RELATION_POS_IN_SET);
      gtk_accessible_reset_relation(accessible, GTK_ACCESSIBLE_RELATION_SET_SIZE);
    }
  }
  if (changed & (kFieldId | kFieldMenu)) {
    const bool had = g_object_get_data(G_OBJECT(proxy), kIdKey) != nullptr;
    if (state.id.empty()) {
      if (had) gtk_widget_insert_action_group(proxy, kActionGroup, nullptr);
      g_object_set_data(G_OBJECT(proxy), kIdKey, nullptr);
    } else {
      if (!had || (changed & kFieldMenu)) offer_actions(proxy, state.has_menu);
      g_object_set_data_full(G_OBJECT(proxy), kIdKey, g_strdup(state.id.c_str()), g_free);
    }
  }
}

void GtkAccessProxies::move(Handle proxy, Handle parent, Handle after) {
  gtk_widget_insert_after(widget_of(proxy), widget_of(parent),
                          after == 0 ? nullptr : widget_of(after));
}

void GtkAccessProxies::destroy(Handle proxy) {
  drop(widget_of(proxy));
}

void GtkAccessProxies::focus(Handle proxy) {
  GtkRoot* root = gtk_widget_get_root(surface_);
  if (root == nullptr) return;
  GtkWidget* current = gtk_root_get_focus(root);
  if (proxy != 0) {
    if (current != widget_of(proxy)) gtk_widget_grab_focus(widget_of(proxy));
  } else if (current == nullptr ||
             (current != surface_ && gtk_widget_is_ancestor(current, surface_))) {
    gtk_widget_grab_focus(surface_);
  }
}

void GtkAccessProxies::activated(GtkWidget* proxy, a11y::ActivationKind kind) {
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(proxy), kIdKey));
  if (id != nullptr && activate_) activate_(id, kind);
}

}  // namespace zarn::ui::host
