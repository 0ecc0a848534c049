// Palette commands as the window host runs them: the palette leaves an invocation, the host's
// runner carries out its document action, and a refusal reaches the status line.

#include <gtest/gtest.h>

#include <string>

#include "app/launch_config.h"
#include "doc/doc_sheets.h"
#include "runtime/host/invocations.h"
#include "window_harness.h"

namespace quillo {
namespace {

using testing::kControl;
using testing::WindowHarness;
using zarn::ui::event::NamedKey;

struct HostedWindow : WindowHarness {
  zarn::ui::app::App host_app{"org.example.QuilloTest"};
  zarn::ui::host::InvocationRunner runner{host_app};
  bool redraw_after_run = false;

  HostedWindow() : WindowHarness({"Alpha"}) { register_action_namespace_hook(host_app); }

  // Control+K, the query, Enter on the row it leaves first, the argument, Enter; then the
  // host's turn.
  void run_from_palette(std::string_view query, std::string_view argument) {
    chr("k", kControl);
    ASSERT_TRUE(app.palette.is_open());
    type(query);
    ASSERT_FALSE(app.palette.rows().empty());
    const auto& entry = app.palette.entries()[app.palette.rows()[app.palette.cursor()]];
    ASSERT_EQ(entry.title, "Rename sheet");
    key(NamedKey::Enter);
    ASSERT_TRUE(app.palette.in_argument_mode());
    chr("a", kControl);
    type(argument);
    key(NamedKey::Enter);
    ASSERT_FALSE(app.palette.is_open());
    widget().clear_redraw_flags();
    runner.run_pending(app, state);
    redraw_after_run = widget().needs_redraw();
    app.refresh_after_change(doc());
    frame();
  }
};

TEST(PaletteInvocation, ARefusedDocumentActionSaysSoInTheStatusLine) {
  constexpr std::string_view kRefused =
      "Rename sheet refused: sheet name is empty, too long, or contains control characters";
  struct Case {
    const char* what;
    std::string argument;
    std::string status;  // empty: anything but a refusal
    std::string sheet;
  };
  const Case cases[] = {
      {"blank name", "   ", std::string(kRefused), "Alpha"},
      {"101 characters", std::string(101, 'n'), std::string(kRefused), "Alpha"},
      {"accepted", "Plan", "", "Plan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HostedWindow h;
    const std::string before = h.app.status();
    h.run_from_palette("rename", c.argument);
    EXPECT_EQ(doc_sheet_names(h.doc()), std::vector<std::string>{c.sheet});
    if (c.status.empty()) {
      EXPECT_EQ(h.app.status(), before);
    } else {
      EXPECT_EQ(h.app.status(), c.status);
      EXPECT_TRUE(h.redraw_after_run);
    }
  }
}

}  // namespace
}  // namespace quillo
