#pragma once
// The accessibility tree on the desktop's accessibility bus. GTK 4.8 exposes a widget's role,
// name, description, states and actions, but has no way to expose a tree that is drawn by hand,
// so every node gets a light proxy widget below the drawing area. Proxies are never mapped:
// nothing draws them and no pointer reaches them, yet screen readers see them; they are realized,
// so their changes reach the bus as events. A node's value is the proxy's text, its bounds the
// proxy's allocation, and a node with an id offers its activation as the proxy's action (and a
// second action when it has a menu). The drawing area itself stands for the tree's root.

#include <gtk/gtk.h>

#include <functional>
#include <string>

#include "runtime/host/access_mirror.h"
#include "runtime/ui/a11y.h"

namespace zarn::ui::host {

class GtkAccessProxies final : public ProxySink {
 public:
  // Called when an assistive tool activates a node; the host runs it outside the bus call.
  using Activate = std::function<void(std::string id, a11y::ActivationKind kind)>;

  GtkAccessProxies(GtkWidget* surface, Activate activate);

  Handle root() override;
  Handle create(Handle parent, Handle after, const ProxyState& state) override;
  void update(Handle proxy, const ProxyState& state, std::uint32_t changed) override;
  void move(Handle proxy, Handle parent, Handle after) override;
  void destroy(Handle proxy) override;

  // Gives the keyboard focus to `proxy`; with 0, gives it back to the surface if a proxy held
  // it. Keys still reach the window, which reads them before any proxy could.
  void focus(Handle proxy);

  // For the proxies' actions.
  void activated(GtkWidget* proxy, a11y::ActivationKind kind);

 private:
  GtkWidget* surface_;
  Activate activate_;
};

}  // namespace zarn::ui::host
